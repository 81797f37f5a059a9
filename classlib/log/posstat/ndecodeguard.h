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
