// Split-radix passes, the fixed composition of every size, the real-transform split step and
// the complex products, written once for every instruction set. Included by the kernel source
// files after fft_butterflies.h and after they define leafForward8 / leafForward16 and
// leafInverse8 / leafInverse16 (in-place blocks of 8 and 16 values).

// ---- passes of 32 values and up: kPackComplex groups per step, twiddles in sequence ----

template <int N>
inline void forwardPass(double* x, const double* tw) {
  constexpr int kQuarter = 2 * (N / 4);  // doubles
  for (int j = 0; j < kQuarter; j += 2 * kPackComplex) {
    double* pa = x + j;
    const Pack a = loadPack(pa), b = loadPack(pa + kQuarter);
    const Pack c = loadPack(pa + 2 * kQuarter), d = loadPack(pa + 3 * kQuarter);
    const PackFactors t = factorsAt(tw + j);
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
    const PackFactors t = factorsAt(tw + j);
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
  static void run(double* x, const double*) { leafForward16(x); }
};
template <>
struct Forward<8> {
  static void run(double* x, const double*) { leafForward8(x); }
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
  static void run(double* x, const double*) { leafInverse16(x); }
};
template <>
struct Inverse<8> {
  static void run(double* x, const double*) { leafInverse8(x); }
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
void realForwardPairsKernel(double* x, const int32_t* pairs, int32_t count, const double* tw,
                            int32_t stride) {
  for (const int32_t* end = pairs + 3 * count; pairs != end; pairs += 3) {
    const int32_t k = pairs[0];
    double* pk = x + 2 * pairs[1];
    double* pm = x + 2 * pairs[2];
    const __m128d zk = load1(pk), zm = conj1(load1(pm));
    const __m128d e = add(zk, zm), o = sub(zk, zm);
    const __m128d iwo = mulI(cmulConj(o, load1(tw + 2 * k * stride)));
    store(pk, sub(e, iwo));
    store(pm, conj1(add(e, iwo)));
  }
}

// The reverse: bin k becomes E + i conj(W) O and bin half - k becomes conj(E - i conj(W) O).
void realInversePairsKernel(double* x, const int32_t* pairs, int32_t count, const double* tw,
                            int32_t stride) {
  for (const int32_t* end = pairs + 3 * count; pairs != end; pairs += 3) {
    const int32_t k = pairs[0];
    double* pk = x + 2 * pairs[1];
    double* pm = x + 2 * pairs[2];
    const __m128d xk = load1(pk), xm = conj1(load1(pm));
    const __m128d e = add(xk, xm), o = sub(xk, xm);
    const __m128d iwo = mulI(cmul(o, load1(tw + 2 * k * stride)));
    store(pk, add(e, iwo));
    store(pm, conj1(sub(e, iwo)));
  }
}

// ---- complex products, kPackComplex values per step and a tail of single values ----

// The factors b are read as split factors straight from memory while at least one double
// follows the pack; the last pack and single values take them apart in registers.
void multiplyInPlaceKernel(double* a, const double* b, int32_t n) {
  const int32_t doubles = 2 * n;
  int32_t k = 0;
  for (; k + 2 * kPackComplex < doubles; k += 2 * kPackComplex)
    store(a + k, cmul(loadPack(a + k), factorsAt(b + k)));
  for (; k + 2 * kPackComplex <= doubles; k += 2 * kPackComplex)
    store(a + k, cmul(loadPack(a + k), loadPack(b + k)));
  for (; k < doubles; k += 2) store(a + k, cmul(load1(a + k), load1(b + k)));
}
void multiplyKernel(double* c, const double* a, const double* b, int32_t n) {
  const int32_t doubles = 2 * n;
  int32_t k = 0;
  for (; k + 2 * kPackComplex < doubles; k += 2 * kPackComplex)
    store(c + k, cmul(loadPack(a + k), factorsAt(b + k)));
  for (; k + 2 * kPackComplex <= doubles; k += 2 * kPackComplex)
    store(c + k, cmul(loadPack(a + k), loadPack(b + k)));
  for (; k < doubles; k += 2) store(c + k, cmul(load1(a + k), load1(b + k)));
}
void multiplyAddKernel(double* c, const double* a, const double* b, int32_t n) {
  const int32_t doubles = 2 * n;
  int32_t k = 0;
  for (; k + 2 * kPackComplex < doubles; k += 2 * kPackComplex)
    store(c + k, add(loadPack(c + k), cmul(loadPack(a + k), factorsAt(b + k))));
  for (; k + 2 * kPackComplex <= doubles; k += 2 * kPackComplex)
    store(c + k, add(loadPack(c + k), cmul(loadPack(a + k), loadPack(b + k))));
  for (; k < doubles; k += 2) store(c + k, add(load1(c + k), cmul(load1(a + k), load1(b + k))));
}
