// The split-radix butterflies on single complex values and the written-out blocks of 2, 4, 8
// and 16 values, written once for every instruction set.
//
// Included only by the kernel source files, inside their anonymous namespace, so that every
// function here has internal linkage: the copy built for AVX2 can never stand in for the
// baseline one at link time. Before including, a kernel file defines, for __m128d (one
// complex value) and for its Pack type (kPackComplex values):
//   load1 / loadPack, store, add, sub, mulI (i z);
//   Factors1 / PackFactors: a factor's real and imaginary parts, each repeated across a value;
//   factorsOf (split a factor held as a value), and for Pack factorsAt (split factors read
//   straight from memory; may read one double past the pack);
//   cmul and cmulConj (z t and z conj(t), t as a value or as split factors); conj1.

constexpr double kSqrtHalf = 0.70710678118654752440;
constexpr double kCosPi8 = 0.92387953251128675613;
constexpr double kSinPi8 = 0.38268343236508977173;

inline Factors1 constantFactor(double re, double im) { return {_mm_set1_pd(re), _mm_set1_pd(im)}; }

// ---- written-out blocks of 2, 4, 8 and 16 values held in registers ----

// Forward L-butterfly of one group (a, b, c, d at j, j + n/4, j + n/2, j + 3n/4).
inline void forwardL(__m128d& a, __m128d& b, __m128d& c, __m128d& d) {
  const __m128d u = sub(a, c), iv = mulI(sub(b, d));
  a = add(a, c);
  b = add(b, d);
  c = add(u, iv);
  d = sub(u, iv);
}
inline void forwardL(__m128d& a, __m128d& b, __m128d& c, __m128d& d, Factors1 t) {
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
inline void inverseL(__m128d& a, __m128d& b, __m128d& c, __m128d& d, Factors1 t) {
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
  forwardL(z[1], z[3], z[5], z[7], constantFactor(kSqrtHalf, kSqrtHalf));
  forward4(z);
  butterfly2(z[4], z[5]);
  butterfly2(z[6], z[7]);
}
inline void forward16(__m128d* z) {
  forwardL(z[0], z[4], z[8], z[12]);
  forwardL(z[1], z[5], z[9], z[13], constantFactor(kCosPi8, kSinPi8));
  forwardL(z[2], z[6], z[10], z[14], constantFactor(kSqrtHalf, kSqrtHalf));
  forwardL(z[3], z[7], z[11], z[15], constantFactor(kSinPi8, kCosPi8));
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
  inverseL(z[1], z[3], z[5], z[7], constantFactor(kSqrtHalf, kSqrtHalf));
}
inline void inverse16(__m128d* z) {
  inverse8(z);
  inverse4(z + 8);
  inverse4(z + 12);
  inverseL(z[0], z[4], z[8], z[12]);
  inverseL(z[1], z[5], z[9], z[13], constantFactor(kCosPi8, kSinPi8));
  inverseL(z[2], z[6], z[10], z[14], constantFactor(kSqrtHalf, kSqrtHalf));
  inverseL(z[3], z[7], z[11], z[15], constantFactor(kSinPi8, kCosPi8));
}

// Loads a block into registers, runs a written-out transform on it and stores it back.
template <int N, void (*Transform)(__m128d*)>
inline void inRegisters(double* x) {
  __m128d z[N];
  for (int i = 0; i < N; ++i) z[i] = load1(x + 2 * i);
  Transform(z);
  for (int i = 0; i < N; ++i) store(x + 2 * i, z[i]);
}

