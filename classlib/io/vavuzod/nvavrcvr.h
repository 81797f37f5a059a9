#pragma once
// The observation source over a file of VavUzod-style logs: the receiver
// header from the VERSION log and the first and last epochs, then one epoch
// per accepted observation log. The base of the receivers over the native,
// data-logger, CorvaleQ and Zeiss files, which change the opening and the
// accepted logs.

#include <memory>
#include <vector>

#include "classlib/gnss/nmodel.h"
#include "classlib/io/vavuzod/ndatafile.h"
#include "classlib/log/obsnav/nlogkvobs.h"
#include "classlib/log/obsnav/nlogrange.h"
#include "classlib/gnss/nlockcontinuity.h"
#include "classlib/log/obsnav/nlogrge.h"
#include "classlib/log/obsnav/nlogzmes.h"

namespace kestrova {

class NVavUzodRcvr : public NReceiver {
public:
    static constexpr int kTableSize = 62;
    // The observation logs a receiver may accept, in the family's order.
    static const std::vector<int>& ObservationLogs();

    NVavUzodRcvr(int optionA, int optionB);
    NVavUzodRcvr(const NString& name, int optionA, int optionB);
    ~NVavUzodRcvr() override;

    bool ReadEpoch(int mode, NReceiverEpoch& epoch) override;
    int32_t GetFilePosition() override;
    virtual void Open(const NString& name);

    // Only codes of the observation set; a code already listed is ignored.
    void AddAcceptedLog(int code);
    bool IsAcceptedLog(int code) const;
    void ClearAcceptedLogs() { accepted_.clear(); }
    void ResetLockTimes();
    void Restart();
    // The next accepted log in the mode's direction, 0 when there is none.
    int FindNextLog(int mode);
    void FillHeader();
    void LoadHeader();
    // The file's site list, read once.
    void LoadSiteList();

    // Epoch assembly from a decoded log; true when the epoch holds a satellite.
    bool AssembleRangeEpoch(NObs& decoder, NReceiverEpoch& epoch);
    bool AssembleZeissEpoch(NObs& decoder, NReceiverEpoch& epoch);
    bool AssembleKVObsEpoch(nLogKVOBS& decoder, NReceiverEpoch& epoch);

    NVavUzodDataFile* DataFile() { return file_.get(); }

protected:
    // First and last epoch into the header; site times clamped into that span.
    void ReadEpochSpan();
    void ScanVersion();
    // The current VERSION log into the header; true when it named a GPS card
    // or an enclosure.
    bool TakeVersionLog();
    void SetDataFile(std::unique_ptr<NVavUzodDataFile> file) { file_ = std::move(file); }
    void DropDataFile() { file_.reset(); }

    int optionA_;
    int optionB_;
    int currentLog_ = 0;
    bool siteListLoaded_ = false;

private:
    enum class Channels { kRange, kZeiss };
    // The time of a log as an epoch time; false when it repeats the last one.
    bool StartEpoch(const NGPSTime& t, NReceiverEpoch& epoch);
    bool AssembleChannels(NObs& decoder, NReceiverEpoch& epoch, Channels kind);
    // One frequency's code and phase of a channel into m; false when the
    // pseudorange is not accepted.
    bool TakeSignal(NObs& decoder, int j, int satellite, bool l2, bool negateDoppler, NSatMeas& m);
    bool DecodeAndAssemble(int code, NReceiverEpoch& epoch);
    // FindNextLog, with kNoLog where it throws for a wrong mode or for
    // finding no accepted log when reading from either end.
    static constexpr int kNoLog = -1;
    int nextAcceptedLog(int mode);

    std::unique_ptr<NVavUzodDataFile> file_;
    std::vector<int> accepted_;
    NLockContinuity lock_[2] = {NLockContinuity(kTableSize - 1), NLockContinuity(kTableSize - 1)};  // L1, L2
    NGPSTime lastEpoch_;

    // Each made at its first log: they are large, and a file holds one or
    // two kinds of observation log.
    std::unique_ptr<nLogKVOBS> kvobs_;
    std::unique_ptr<nLogRGE> rge_;
    std::unique_ptr<nLogZMES> zmes_;
    std::unique_ptr<NLogRANGE> range_;
    std::unique_ptr<NLogRANGECMP> rangecmp_;
};

}  // namespace kestrova
