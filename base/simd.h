// Which vector forms of the kernels this build compiles, and whether this processor runs AVX2.
#pragma once

// Every kernel has a plain scalar form; the vector forms beside it give the same bits and are
// compiled only where these say so:
//   QV_SIMD_SSE2  the SSE2 forms (x86-64; also a WebAssembly build with SIMD128 and the SSE2 headers)
//   QV_SIMD_AVX2  the AVX2 forms, which the program takes only when CpuHasAvx2() (x86 only; a
//                 WebAssembly build has SSE2 but never AVX2, which the x86 test below keeps out)
// The build switches both off with QV_SIMD=0 (CMake option QV_SIMD=OFF): scalar forms only, as on a
// processor without SSE2, and the same pictures.
#if (!defined(QV_SIMD) || QV_SIMD) && defined(__SSE2__)
#define QV_SIMD_SSE2 1
#else
#define QV_SIMD_SSE2 0
#endif

#if QV_SIMD_SSE2 && (defined(__x86_64__) || defined(__i386__))
#define QV_SIMD_AVX2 1
#else
#define QV_SIMD_AVX2 0
#endif

// True when the AVX2 forms are compiled and this processor runs them; asked once.
bool CpuHasAvx2();
