#pragma once
// Test-only: what a reader raises when one of its allocations is refused,
// as one comparable value, for tables over the readers' allocation sites.
// The test program must link testsupport_failingnew.

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/nstring.h"
#include "classlib/gnss/nmodel.h"
#include "classlib/gnss/norbit.h"
#include "testsupport/failingnew.h"

namespace refusedalloc {

// A line of kAnyLine in an expected value matches every line.
constexpr int kAnyLine = -2;

struct Raised {
    std::string type;
    int code = -1;
    std::string source;
    int line = -1;
    bool operator==(const Raised& o) const
    {
        return type == o.type && code == o.code && source == o.source &&
               (line == o.line || line == kAnyLine || o.line == kAnyLine);
    }
};

inline std::ostream& operator<<(std::ostream& out, const Raised& r)
{
    return out << r.type << " code " << r.code << " at " << r.source << ':' << r.line;
}

inline Raised Other(std::string what) { return {std::move(what), -1, "", -1}; }

// The error of the class library `call` raised; the call arms the refusal
// (failingnew::FailNth) once its reader is built, and it is disarmed after.
// A call that returns, that raises anything else (such as std::bad_alloc),
// or whose refused allocation was never asked for gives a type naming that.
template <class Call>
Raised WhenRefused(Call&& call)
{
    struct Disarm {
        ~Disarm() { failingnew::Disarm(); }
    } disarm;
    try {
        call();
    } catch (const NCException& e) {
        if (!failingnew::Refused())
            return Other("not refused");
        return {typeid(e).name(), e.Code(), e.Source(), e.Line()};
    } catch (const std::exception& e) {
        return Other(std::string("foreign ") + typeid(e).name());
    }
    return Other(failingnew::Refused() ? "returned" : "not refused");
}

// The expected value; source and line only where the error carries them.
template <class Error>
Raised Expected(int code, std::string source = "", int line = -1)
{
    return {typeid(Error).name(), code, std::move(source), line};
}

// A call for WhenRefused: builds the reader with `make` (a unique_ptr),
// then refuses the nth allocation of `size` bytes while `use` runs on it.
template <class Make, class Use>
std::function<void()> Refusing(std::size_t size, int nth, Make make, Use use, bool nothrowOnly = false)
{
    return [=] {
        auto reader = make();
        failingnew::FailNth(size, nth, nothrowOnly);
        use(*reader);
    };
}

// A make for Refusing that only keeps the name, for uses that build the
// reader themselves.
inline auto NameOnly(const NString& name)
{
    return [name] { return std::make_unique<NString>(name); };
}

// Uses for Refusing: every orbit of GetOrbit, the first of the others,
// each released at once.
inline constexpr auto kEveryOrbit = [](auto& l) {
    using kestrova::kReadFirst, kestrova::kReadNext;
    for (int mode = kReadFirst; std::unique_ptr<kestrova::NOrbit>(l.GetOrbit(mode)); mode = kReadNext) {
    }
};
inline constexpr auto kFirstGpsOrbit = [](auto& l) {
    std::unique_ptr<kestrova::NOrbit>(l.GetGPSOrbit(kestrova::kReadFirst));
};
inline constexpr auto kFirstGloOrbit = [](auto& l) {
    std::unique_ptr<kestrova::NOrbit>(l.GetGLOOrbit(kestrova::kReadFirst));
};

// A list error: a link or element that could not be had.
inline Raised ListError() { return Expected<NCListError>(NCListError::kNullElement, "NCList", kAnyLine); }

struct Case {
    const char* what;
    std::function<void()> call;
    Raised expected;
};

inline void ExpectRaised(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WhenRefused(c.call), c.expected);
    }
}

// The orbit loaders that report a lost orbit with their module and lines
// in GetOrbit, and every failure as NXOrbitLoader 4 in GetGPSOrbit and
// GetGLOOrbit.
template <class Make>
std::vector<Case> OrbitCases(Make loader, const char* module, int gpsLine, int gloLine)
{
    const Raised code4 = Expected<kestrova::NXOrbitLoader>(4);
    return {
        {"GetOrbit, GPS", Refusing(sizeof(kestrova::NGPSOrbit), 1, loader, kEveryOrbit),
         Expected<NCException>(0, module, gpsLine)},
        {"GetOrbit, GLONASS", Refusing(sizeof(kestrova::NGLOOrbit), 1, loader, kEveryOrbit),
         Expected<NCException>(0, module, gloLine)},
        {"GetGPSOrbit", Refusing(sizeof(kestrova::NGPSOrbit), 1, loader, kFirstGpsOrbit), code4},
        {"GetGLOOrbit", Refusing(sizeof(kestrova::NGLOOrbit), 1, loader, kFirstGloOrbit), code4},
    };
}

}  // namespace refusedalloc
