#pragma once
// The 3-D library's exceptions: a code and the raising place; the message of a
// code is the text of the same number (n3dText).

#include "classlib/base/ncexception.h"

#define N3D_EXCEPTION(Name)                                                                                  \
    class Name : public NCException {                                                                        \
    public:                                                                                                  \
        Name(int code, const char* source, int line, const char* date, const char* time,                     \
             const char* message = nullptr)                                                                  \
            : NCException(code, source, line, date, time, message ? message : n3dText(code)) {}              \
    };

// The text of a code of the ranges 19000, 19100, 19200, 19300 and 19400; null for none.
const char* n3dText(int code);

N3D_EXCEPTION(NX3DView)
N3D_EXCEPTION(NX3DScene)
N3D_EXCEPTION(NX3DModel)
N3D_EXCEPTION(NX3DModelGroup)
N3D_EXCEPTION(NX3DFile)
