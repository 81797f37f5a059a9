#pragma once
// The projection formula table: one row of init, forward and inverse routines
// per projection type code. Procedural style: plain functions, integer status
// (0 or a positive error number), constants kept in a parameter record that
// the initialiser allocates with malloc and the owner releases with free.
// Forward and inverse routines are pure functions of their arguments and the
// record: the projection may run one twice to tell a fault of its own from a
// fault flag left by earlier work.

#include <cstdint>

using ProjInitFn = int (*)(double a, double b, double* params, void** record);
using ProjForwardFn = int (*)(double lon, double lat, double* x, double* y, double* convergence, double* scale,
                              const void* record);
using ProjInverseFn = int (*)(double x, double y, double* lon, double* lat, const void* record);

struct ProjectionFormulaRow {
    int16_t type = 0;
    ProjInitFn init = nullptr;
    ProjInitFn inverseInit = nullptr;  // never called by the engine
    ProjForwardFn forward = nullptr;
    ProjInverseFn inverse = nullptr;
    // Set where every floating-point fault the forward (inverse) routine can
    // raise leaves a non-finite result or an error number (no quotient can
    // reach zero, nothing overflows into a function that brings it back to
    // finite values): the projection then checks the result alone and spares
    // the status register read, which costs these short formulas a tenth to
    // a fifth of their time.
    bool forwardFaultsShowInResult = false;
    bool inverseFaultsShowInResult = false;
};

bool FindProjectionFormula(int16_t type, ProjectionFormulaRow* row);

// UTM zone of a longitude: six degrees a zone, boundaries into the lower
// zone, negative for the southern hemisphere. Computed with a 64-bit
// significand so that zone boundaries fall as the stored data expect.
int utmZoneOf(double lon, bool south);

// Error numbers the formulas return besides those of the classic package.
constexpr int kPrjErrNoConvergence = 250;  // guarded national-grid latitude iteration

// The formula routines, by family.
int UtmReferenceInit(double a, double b, double* p, void** rec);
int UtmInit(double a, double b, double* p, void** rec);
int TmInit(double a, double b, double* p, void** rec);
int TmForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int TmInverse(double x, double y, double* lon, double* lat, const void* rec);
int MercatorInit(double a, double b, double* p, void** rec);
int MercatorForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int MercatorInverse(double x, double y, double* lon, double* lat, const void* rec);
int PolycInit(double a, double b, double* p, void** rec);
int PolycForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int PolycInverse(double x, double y, double* lon, double* lat, const void* rec);
int LccInit(double a, double b, double* p, void** rec);
int LccForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int LccInverse(double x, double y, double* lon, double* lat, const void* rec);
int Lcc1Init(double a, double b, double* p, void** rec);
int Lcc1Forward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int Lcc1Inverse(double x, double y, double* lon, double* lat, const void* rec);
int EquidcInit(double a, double b, double* p, void** rec, int mode);
int Equidc1Init(double a, double b, double* p, void** rec);
int EquidcForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int EquidcInverse(double x, double y, double* lon, double* lat, const void* rec);

int PsInit(double a, double b, double* p, void** rec);
int PsForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int PsInverse(double x, double y, double* lon, double* lat, const void* rec);
int StereoInit(double a, double b, double* p, void** rec);
int StereoForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int StereoInverse(double x, double y, double* lon, double* lat, const void* rec);
int LamazInit(double a, double b, double* p, void** rec);
int LamazForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int LamazInverse(double x, double y, double* lon, double* lat, const void* rec);
int AzmeqdInit(double a, double b, double* p, void** rec);
int AzmeqdForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int AzmeqdInverse(double x, double y, double* lon, double* lat, const void* rec);
int HomInit(double a, double b, double* p, void** rec, int mode);
int HomAInit(double a, double b, double* p, void** rec);
int HomBInit(double a, double b, double* p, void** rec);
int HomForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int HomInverse(double x, double y, double* lon, double* lat, const void* rec);
int AlaskaInit(double a, double b, double* p, void** rec);
int AlaskaForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int AlaskaInverse(double x, double y, double* lon, double* lat, const void* rec);

int GeodInit(double a, double b, double* p, void** rec);
int GeodForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int GeodInverse(double x, double y, double* lon, double* lat, const void* rec);

int DoubleInit(double a, double b, double* p, void** rec);
int DoubleForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int DoubleInverse(double x, double y, double* lon, double* lat, const void* rec);
int NzInit(double a, double b, double* p, void** rec);
int NzForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int NzInverse(double x, double y, double* lon, double* lat, const void* rec);
int HeovInit(double a, double b, double* p, void** rec);
int HeovForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int HeovInverse(double x, double y, double* lon, double* lat, const void* rec);
int SwisslvInit(double a, double b, double* p, void** rec);
int SwisslvForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int SwisslvInverse(double x, double y, double* lon, double* lat, const void* rec);
int KrovakInit(double a, double b, double* p, void** rec);
int KrovakForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec);
int KrovakInverse(double x, double y, double* lon, double* lat, const void* rec);
