// Split-radix transform and complex-product kernels, written once for every instruction set.
// Included only by the kernel source files, inside an anonymous namespace, after they define
// for __m128d (one complex value) and for their Pack type (kPackComplex values):
//   load1 / loadPack, store, add, sub, mulI (i z), cmul (z t), cmulConj (z conj(t)),
// and conj1 for __m128d.
// No header with inline functions of external linkage may be included after the target flags
// change, so this body uses nothing but those operations.

constexpr double kSqrtHalf = 0.70710678118654752440;
constexpr double kCosPi8 = 0.92387953251128675613;
constexpr double kSinPi8 = 0.38268343236508977173;

inline __m128d complex1(double re, double im) { return _mm_set_pd(im, re); }

// ---- written-out blocks of 2, 4, 8 and 16 values held in registers ----

// Forward L-butterfly of one group (a, b, c, d at j, j + n/4, j + n/2, j + 3n/4).
inline void forwardL(__m128d& a, __m128d& b, __m128d& c, __m128d& d) {
  const __m128d u = sub(a, c), iv = mulI(sub(b, d));
  a = add(a, c);
  b = add(b, d);
  c = add(u, iv);
  d = sub(u, iv);
}
inline void forwardL(__m128d& a, __m128d& b, __m128d& c, __m128d& d, __m128d t) {
  const __m128d u = sub(a, c), iv = mulI(sub(b, d));
  a = add(a, c);
  b = add(b, d);
  c = cmul(add(u, iv), t);
  d = cmulConj(sub(u, iv), t);
}
inline void inverseL(__m128d& a, __m128d& b, __m128d& c, __m128d& d) {
  const __m128d s = add(c, d), it = mulI(sub(c, d));
  c = sub(a, s);
  a = add(a, s);
  d = add(b, it);
  b = sub(b, it);
}
inline void inverseL(__m128d& a, __m128d& b, __m128d& c, __m128d& d, __m128d t) {
  const __m128d p = cmulConj(c, t), q = cmul(d, t);
  const __m128d s = add(p, q), it = mulI(sub(p, q));
  c = sub(a, s);
  a = add(a, s);
  d = add(b, it);
  b = sub(b, it);
}
inline void butterfly2(__m128d& a, __m128d& b) {
  const __m128d s = add(a, b);
  b = sub(a, b);
  a = s;
}

inline void forward4(__m128d* z) {
  forwardL(z[0], z[1], z[2], z[3]);
  butterfly2(z[0], z[1]);
}
inline void forward8(__m128d* z) {
  forwardL(z[0], z[2], z[4], z[6]);
  forwardL(z[1], z[3], z[5], z[7], complex1(kSqrtHalf, kSqrtHalf));
  forward4(z);
  butterfly2(z[4], z[5]);
  butterfly2(z[6], z[7]);
}
inline void forward16(__m128d* z) {
  forwardL(z[0], z[4], z[8], z[12]);
  forwardL(z[1], z[5], z[9], z[13], complex1(kCosPi8, kSinPi8));
  forwardL(z[2], z[6], z[10], z[14], complex1(kSqrtHalf, kSqrtHalf));
  forwardL(z[3], z[7], z[11], z[15], complex1(kSinPi8, kCosPi8));
  forward8(z);
  forward4(z + 8);
  forward4(z + 12);
}
inline void inverse4(__m128d* z) {
  butterfly2(z[0], z[1]);
  inverseL(z[0], z[1], z[2], z[3]);
}
inline void inverse8(__m128d* z) {
  inverse4(z);
  butterfly2(z[4], z[5]);
  butterfly2(z[6], z[7]);
  inverseL(z[0], z[2], z[4], z[6]);
  inverseL(z[1], z[3], z[5], z[7], complex1(kSqrtHalf, kSqrtHalf));
}
inline void inverse16(__m128d* z) {
  inverse8(z);
  inverse4(z + 8);
  inverse4(z + 12);
  inverseL(z[0], z[4], z[8], z[12]);
  inverseL(z[1], z[5], z[9], z[13], complex1(kCosPi8, kSinPi8));
  inverseL(z[2], z[6], z[10], z[14], complex1(kSqrtHalf, kSqrtHalf));
  inverseL(z[3], z[7], z[11], z[15], complex1(kSinPi8, kCosPi8));
}

// Loads a block into registers, runs a written-out transform on it and stores it back.
template <int N, void (*Transform)(__m128d*)>
inline void inRegisters(double* x) {
  __m128d z[N];
  for (int i = 0; i < N; ++i) z[i] = load1(x + 2 * i);
  Transform(z);
  for (int i = 0; i < N; ++i) store(x + 2 * i, z[i]);
}

// ---- passes of 32 values and up: kPackComplex groups per step, twiddles in sequence ----

template <int N>
inline void forwardPass(double* x, const double* tw) {
  constexpr int kQuarter = 2 * (N / 4);  // doubles
  for (int j = 0; j < kQuarter; j += 2 * kPackComplex) {
    double* pa = x + j;
    const Pack a = loadPack(pa), b = loadPack(pa + kQuarter);
    const Pack c = loadPack(pa + 2 * kQuarter), d = loadPack(pa + 3 * kQuarter);
    const Pack t = loadPack(tw + j);
    const Pack u = sub(a, c), iv = mulI(sub(b, d));
    store(pa, add(a, c));
    store(pa + kQuarter, add(b, d));
    store(pa + 2 * kQuarter, cmul(add(u, iv), t));
    store(pa + 3 * kQuarter, cmulConj(sub(u, iv), t));
  }
}

template <int N>
inline void inversePass(double* x, const double* tw) {
  constexpr int kQuarter = 2 * (N / 4);
  for (int j = 0; j < kQuarter; j += 2 * kPackComplex) {
    double* pa = x + j;
    const Pack a = loadPack(pa), b = loadPack(pa + kQuarter);
    const Pack t = loadPack(tw + j);
    const Pack p = cmulConj(loadPack(pa + 2 * kQuarter), t);
    const Pack q = cmul(loadPack(pa + 3 * kQuarter), t);
    const Pack s = add(p, q), it = mulI(sub(p, q));
    store(pa, add(a, s));
    store(pa + 2 * kQuarter, sub(a, s));
    store(pa + kQuarter, sub(b, it));
    store(pa + 3 * kQuarter, add(b, it));
  }
}

// Every size is a fixed composition: one pass, then the half and the two quarters.
template <int N>
struct Forward {
  static void run(double* x, const double* tw) {
    constexpr int kOffset = 2 * fftTwiddleOffset(N);
    forwardPass<N>(x, tw + kOffset);
    Forward<N / 2>::run(x, tw);
    Forward<N / 4>::run(x + N, tw);
    Forward<N / 4>::run(x + N + N / 2, tw);
  }
};
template <int N>
struct Inverse {
  static void run(double* x, const double* tw) {
    constexpr int kOffset = 2 * fftTwiddleOffset(N);
    Inverse<N / 2>::run(x, tw);
    Inverse<N / 4>::run(x + N, tw);
    Inverse<N / 4>::run(x + N + N / 2, tw);
    inversePass<N>(x, tw + kOffset);
  }
};

template <>
struct Forward<16> {
  static void run(double* x, const double*) { inRegisters<16, forward16>(x); }
};
template <>
struct Forward<8> {
  static void run(double* x, const double*) { inRegisters<8, forward8>(x); }
};
template <>
struct Forward<4> {
  static void run(double* x, const double*) { inRegisters<4, forward4>(x); }
};
template <>
struct Forward<2> {
  static void run(double* x, const double*) {
    __m128d a = load1(x), b = load1(x + 2);
    butterfly2(a, b);
    store(x, a);
    store(x + 2, b);
  }
};
template <>
struct Inverse<16> {
  static void run(double* x, const double*) { inRegisters<16, inverse16>(x); }
};
template <>
struct Inverse<8> {
  static void run(double* x, const double*) { inRegisters<8, inverse8>(x); }
};
template <>
struct Inverse<4> {
  static void run(double* x, const double*) { inRegisters<4, inverse4>(x); }
};
template <>
struct Inverse<2> {
  static void run(double* x, const double* tw) { Forward<2>::run(x, tw); }
};

template <template <int> class Transform>
void runSize(double* x, int32_t n, const double* tw) {
  switch (n) {
    case 2: Transform<2>::run(x, tw); break;
    case 4: Transform<4>::run(x, tw); break;
    case 8: Transform<8>::run(x, tw); break;
    case 16: Transform<16>::run(x, tw); break;
    case 32: Transform<32>::run(x, tw); break;
    case 64: Transform<64>::run(x, tw); break;
    case 128: Transform<128>::run(x, tw); break;
    case 256: Transform<256>::run(x, tw); break;
    case 512: Transform<512>::run(x, tw); break;
    case 1024: Transform<1024>::run(x, tw); break;
    case 2048: Transform<2048>::run(x, tw); break;
    case 4096: Transform<4096>::run(x, tw); break;
    case 8192: Transform<8192>::run(x, tw); break;
    case 16384: Transform<16384>::run(x, tw); break;
    case 32768: Transform<32768>::run(x, tw); break;
    default: break;
  }
}

void forwardTransform(double* x, int32_t n, const double* tw) { runSize<Forward>(x, n, tw); }
void inverseTransform(double* x, int32_t n, const double* tw) { runSize<Inverse>(x, n, tw); }

// ---- the split between a real transform and its half-size complex transform ----

// With Z the half-size spectrum, E = Z[k] + conj(Z[half - k]), O = Z[k] - conj(Z[half - k]),
// W = e^(-2 pi i k / n): bin k becomes E - i W O and bin half - k becomes conj(E + i W O).
void realForwardPairsKernel(double* x, int32_t half, const int32_t* perm, const double* tw,
                            int32_t stride) {
  for (int32_t k = 1; k < half / 2; ++k) {
    double* pk = x + 2 * perm[k];
    double* pm = x + 2 * perm[half - k];
    const __m128d zk = load1(pk), zm = conj1(load1(pm));
    const __m128d e = add(zk, zm), o = sub(zk, zm);
    const __m128d iwo = mulI(cmulConj(o, load1(tw + 2 * k * stride)));
    store(pk, sub(e, iwo));
    store(pm, conj1(add(e, iwo)));
  }
}

// The reverse: bin k becomes E + i conj(W) O and bin half - k becomes conj(E - i conj(W) O).
void realInversePairsKernel(double* x, int32_t half, const int32_t* perm, const double* tw,
                            int32_t stride) {
  for (int32_t k = 1; k < half / 2; ++k) {
    double* pk = x + 2 * perm[k];
    double* pm = x + 2 * perm[half - k];
    const __m128d xk = load1(pk), xm = conj1(load1(pm));
    const __m128d e = add(xk, xm), o = sub(xk, xm);
    const __m128d iwo = mulI(cmul(o, load1(tw + 2 * k * stride)));
    store(pk, add(e, iwo));
    store(pm, conj1(sub(e, iwo)));
  }
}

// ---- complex products, kPackComplex values per step and a tail of single values ----

void multiplyInPlaceKernel(double* a, const double* b, int32_t n) {
  const int32_t doubles = 2 * n;
  int32_t k = 0;
  for (; k + 2 * kPackComplex <= doubles; k += 2 * kPackComplex)
    store(a + k, cmul(loadPack(a + k), loadPack(b + k)));
  for (; k < doubles; k += 2) store(a + k, cmul(load1(a + k), load1(b + k)));
}
void multiplyKernel(double* c, const double* a, const double* b, int32_t n) {
  const int32_t doubles = 2 * n;
  int32_t k = 0;
  for (; k + 2 * kPackComplex <= doubles; k += 2 * kPackComplex)
    store(c + k, cmul(loadPack(a + k), loadPack(b + k)));
  for (; k < doubles; k += 2) store(c + k, cmul(load1(a + k), load1(b + k)));
}
void multiplyAddKernel(double* c, const double* a, const double* b, int32_t n) {
  const int32_t doubles = 2 * n;
  int32_t k = 0;
  for (; k + 2 * kPackComplex <= doubles; k += 2 * kPackComplex)
    store(c + k, add(loadPack(c + k), cmul(loadPack(a + k), loadPack(b + k))));
  for (; k < doubles; k += 2) store(c + k, add(load1(c + k), cmul(load1(a + k), load1(b + k))));
}
