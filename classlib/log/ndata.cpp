/*
 * Collects the diagnostics of a decode and turns faults into a status plus a message. Each report
 * overwrites the status, so the last one wins, while the message list keeps them all along with
 * the highest severity. Exceptions raised in a guarded decode end up in ReportCaught, which goes
 * through ReportError like any other error text.
 */
#include "classlib/log/ndata.h"

#include <cstring>
#include <exception>

#include "classlib/base/ncexception.h"
#include "classlib/base/bytefield.h"
#include "classlib/base/oemframe.h"

void nDataMsg::Add(int severity, const std::string& text)
{
    // The highest severity starts at 0, so lower values never show in it.
    if (severity > highest_)
        highest_ = severity;
    Node* node = new Node{severity, text, nullptr};
    if (last_)
        last_->next = node;
    else
        first_ = node;
    last_ = node;
    ++count_;
}

void nDataMsg::Clear()
{
    Node* n = first_;
    while (n) {
        Node* next = n->next;
        delete n;
        n = next;
    }
    first_ = last_ = nullptr;
    count_ = 0;
    highest_ = 0;
}

void nData::InvalidField(nDataMsg& msg, int field, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The caller's format covers just the tail of the message; HeldCount's gives "has an invalid
    // value of 40".
    std::string value = nFormatV(format, args);
    va_end(args);
    status_ = N_INVALID_FIELD;
    msg.Add(3, nFormat("field %d %s has an invalid %s", field, name, value.c_str()));
}

void nData::BoundExceeded(nDataMsg& msg, int field, const char* name, double excess)
{
    status_ = N_BOUND_EXCEEDED;
    // Printed with %lf, a value such as 1e300 would run to hundreds of digits.
    if (excess >= 1e11)
        msg.Add(2, nFormat("field %d %s exceeds bounds by a very large amount", field, name));
    else
        msg.Add(2, nFormat("field %d %s exceeds bounds by %lf", field, name, excess));
}

void nData::LimitExceeded(nDataMsg& msg, int field, const char* name, double value, double limit)
{
    status_ = N_BOUND_EXCEEDED;
    msg.Add(2, nFormat("field %d %s value of %lf exceeds limit of %lf", field, name, value, limit));
}

void nData::NotEnoughFields(nDataMsg& msg)
{
    status_ = N_NOT_ENOUGH_FIELDS;
    msg.Add(3, "not enough fields");
}

void nData::ReportError(nDataMsg& msg, const char* text)
{
    status_ = N_ERROR_CAUGHT;
    // Passing the text as an argument keeps percent signs in it from being read as conversions.
    msg.Add(3, nFormat("%s", text ? text : ""));
}

int nData::HeldCount(nDataMsg& msg, int count, int held, int field, const char* name)
{
    // With 12 held, 0 and 12 pass unchanged, 15 becomes 12 and -2 becomes 0, the last two with a
    // report.
    if (count >= 0 && count <= held)
        return count;
    InvalidField(msg, field, name, "value of %d", count);
    return count < 0 ? 0 : held;
}

int nData::DecodeGuarded(nDataMsg& msg, const unsigned char* raw)
{
    // The status is not reset here, so an earlier one stays unless Decode or a report sets it.
    int result = 0;
    RunGuarded(msg, [&] { result = Decode(msg, raw); });
    return result;
}

void nData::ReportCaught(nDataMsg& msg)
{
    // Raises the current exception again to sort it by type; with none being handled, the bare
    // throw would terminate the program.
    try {
        throw;
    } catch (const nExcept& e) {
        ReportError(msg, e.Message().c_str());
    } catch (const NCException& e) {
        // The class library's own text where it gave one, else where it was raised.
        if (*e.Message())
            ReportError(msg, e.Message());
        else
            ReportError(msg, nFormat("error %d raised in %s line %d", e.Code(), e.Source(),
                                     e.Line())
                                 .c_str());
    } catch (const std::exception& e) {
        ReportError(msg, e.what());
    } catch (...) {
        ReportError(msg, "unexpected error while decoding");
    }
}

int nMessageLength(const unsigned char* raw)
{
    if (!raw)
        return 0;
    // Any other first byte means text, which must end in NUL for strlen to stop.
    if (raw[0] != oemframe::kSync0)
        return static_cast<int>(std::strlen(reinterpret_cast<const char*>(raw)));
    if (raw[2] == oemframe::kOem4Sync2)
        return oemframe::kOem4MinHeaderSize + oemframe::Oem4BodyLength(raw) + oemframe::kCrcSize;
    return oemframe::Oem3Length(raw);
}
