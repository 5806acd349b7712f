#pragma once

#include <cmath>

// Define EFFERVO_FLOAT4_SSE as 0 to build the plain version on x86 too.
#ifndef EFFERVO_FLOAT4_SSE
 #if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
  #define EFFERVO_FLOAT4_SSE 1
 #else
  #define EFFERVO_FLOAT4_SSE 0
 #endif
#endif

#if EFFERVO_FLOAT4_SSE
 #include <emmintrin.h>
#endif

// Four floats processed side by side: one SSE register on x86, a plain array (which the
// compiler may still vectorise) elsewhere. Each lane gets exactly the scalar IEEE operation,
// so a recursion run in a lane rounds the same way as the same recursion run alone.
struct Float4
{
#if EFFERVO_FLOAT4_SSE
    __m128 v;

    static Float4 broadcast (float x) noexcept              { return { _mm_set1_ps (x) }; }
    static Float4 load (const float* p) noexcept            { return { _mm_loadu_ps (p) }; }
    void store (float* p) const noexcept                    { _mm_storeu_ps (p, v); }
    static Float4 make (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept   { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept   { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept   { return { _mm_mul_ps (a.v, b.v) }; }

    static Float4 abs (Float4 a) noexcept                   { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }

    // Per lane: a > b ? ifGreater : otherwise, exactly, without a branch.
    static Float4 selectIfGreater (Float4 a, Float4 b, Float4 ifGreater, Float4 otherwise) noexcept
    {
        const auto mask = _mm_cmpgt_ps (a.v, b.v);
        return { _mm_or_ps (_mm_and_ps (mask, ifGreater.v), _mm_andnot_ps (mask, otherwise.v)) };
    }

    // Rows become columns: lane j of r[i] moves to lane i of r[j].
    static void transpose (Float4 (&r)[4]) noexcept         { _MM_TRANSPOSE4_PS (r[0].v, r[1].v, r[2].v, r[3].v); }
#else
    float v[4];

    static Float4 broadcast (float x) noexcept              { return { { x, x, x, x } }; }
    static Float4 load (const float* p) noexcept            { return { { p[0], p[1], p[2], p[3] } }; }
    void store (float* p) const noexcept                    { for (int i = 0; i < 4; ++i) p[i] = v[i]; }
    static Float4 make (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept   { for (int i = 0; i < 4; ++i) a.v[i] += b.v[i]; return a; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept   { for (int i = 0; i < 4; ++i) a.v[i] -= b.v[i]; return a; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept   { for (int i = 0; i < 4; ++i) a.v[i] *= b.v[i]; return a; }

    static Float4 abs (Float4 a) noexcept                   { for (auto& x : a.v) x = std::abs (x); return a; }

    static Float4 selectIfGreater (Float4 a, Float4 b, Float4 ifGreater, Float4 otherwise) noexcept
    {
        for (int i = 0; i < 4; ++i)
            a.v[i] = a.v[i] > b.v[i] ? ifGreater.v[i] : otherwise.v[i];
        return a;
    }

    static void transpose (Float4 (&r)[4]) noexcept
    {
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
            {
                const auto t = r[i].v[j];
                r[i].v[j] = r[j].v[i];
                r[j].v[i] = t;
            }
    }
#endif

    float get (int lane) const noexcept
    {
        alignas (16) float lanes[4];
        store (lanes);
        return lanes[lane];
    }
};
