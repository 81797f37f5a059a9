#pragma once
// Keeps a decode's exceptions inside it: whatever a field setter or a string
// operation raises becomes an error report of the decoder (status -6).

#include <exception>

#include "classlib/base/ncexception.h"
#include "classlib/log/ndata.h"

template <class Body>
void nGuardDecode(nData& decoder, nDataMsg& msg, Body body)
{
    try {
        body();
    } catch (const nExcept& e) {
        decoder.ReportError(msg, e.Message().c_str());
    } catch (const NCException& e) {
        decoder.ReportError(msg, e.Message());
    } catch (const std::exception& e) {
        decoder.ReportError(msg, e.what());
    } catch (...) {
        decoder.ReportError(msg, "unexpected error while decoding");
    }
}

// A count of records from a log, clamped to the records a decoder holds; a
// count outside 0..held is reported as an invalid field.
inline int nHeldCount(nData& decoder, nDataMsg& msg, int count, int held, int field,
                      const char* name)
{
    if (count >= 0 && count <= held)
        return count;
    decoder.InvalidField(msg, field, name, "value of %d", count);
    return count < 0 ? 0 : held;
}
