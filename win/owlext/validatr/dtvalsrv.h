#pragma once
// The validators of the program-wide time format: the date/time server owns
// a validator server with four validators (date, short time, time, precise
// time) for each format (GPS, UTC, local); the edits carry clients that ask
// the server for the current one at every check, so their rules change with
// the format.

#include <array>
#include <memory>

#include "indep/convert/dtserv.h"
#include "indep/orlatec/statechange/statechange.h"
#include "platform/ui/validator.h"

class VStateValidatorServerAbstract : public VStateChangeClientAbstract, public VStateChangeServer {
public:
    explicit VStateValidatorServerAbstract(VStateChangeServer* server) : VStateChangeClientAbstract(server) {}
    virtual owl::TValidator* GetValidator(unsigned partFlag) = 0;
};

class VDateTimeStateValidatorServer : public VStateValidatorServerAbstract {
public:
    explicit VDateTimeStateValidatorServer(VDateTimeServer* server);
    ~VDateTimeStateValidatorServer() override;

    // Makes the set of the format current, then tells the clients.
    void OnStateChange(int format) override;
    owl::TValidator* GetValidator(unsigned partFlag) override;

    // The validator server of a date/time server; null when it has none.
    static VDateTimeStateValidatorServer* Of(const VDateTimeServer* server);

private:
    static int PartIndex(unsigned partFlag);

    const VDateTimeServer* owner_;
    std::array<std::array<std::unique_ptr<owl::TValidator>, 4>, 3> sets_;
    int current_ = VDateTimeServer::kFormatUTC;
};

// Makes every date/time server build its validator server (the program does
// this once at start-up).
void vInstallDateTimeValidators();

// A validator that passes every check on to the validator server's current
// validator for its part.
class VStateValidatorClient : public owl::TValidator, public VStateChangeClientAbstract {
public:
    VStateValidatorClient(unsigned partFlag, VStateValidatorServerAbstract* server);

    void Error(owl::TWindow* owner) override;
    bool IsValidInput(std::string& input, bool suppressFill) override;
    bool IsValid(const std::string& input) override;
    unsigned Transfer(std::string& text, void* buffer, owl::TTransferDirection direction) override;
    // Takes the current validator's options.
    virtual void RefreshOptions();
    void OnStateChange(int) override { RefreshOptions(); }

    unsigned GetPartFlag() const { return partFlag_; }

protected:
    owl::TValidator* Current() const;

    unsigned short partFlag_;
    VStateValidatorServerAbstract* server_;
};

// The client with a time range: the bounds are cut to whole minutes or
// seconds when the checked part shows no finer.
class VDateTimeRangeValidator : public VStateValidatorClient {
public:
    VDateTimeRangeValidator(unsigned partFlag, VDateTimeServer* server, const GPSTEMPS& first,
                            const GPSTEMPS& second, unsigned pairFlags, bool usePair);

    virtual bool IsInRange(const GPSTEMPS& time, bool report);
    virtual void ShowRangeError();

    const GPSTEMPS& GetMin() const { return min_; }
    const GPSTEMPS& GetMax() const { return max_; }
    bool UsesPair() const { return usePair_; }
    unsigned GetPairFlags() const { return pairFlags_; }

private:
    bool usePair_;
    unsigned short pairFlags_;
    GPSTEMPS min_;
    GPSTEMPS max_;
    VDateTimeServer* dateTimeServer_;
};
