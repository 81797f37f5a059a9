#pragma once
// OEM4 VERSION log: one record per hardware component with model, serial
// number and versions, a product name and a one-line description.

#include <string>

#include "classlib/log/oem4hdr/noem4hdr.h"

class nVerStr {
public:
    static constexpr int kMaxComponents = 10;
    static constexpr int kModelCount = 39;

    struct VerData {
        int cardType = 0;     // 5 OEM-4 or EURO-4 card, 8 PDC-3 controller, else 0
        int productCode = 0;  // 1 OEM-4, 2 EURO-4, 3 PDC-3
        int modelId = 0;      // position in the model table, 0 when not found
        std::string productName;
        std::string model;
        std::string serialNumber;
        std::string softwareVersion;
        double version = 0.0;
        int versionWhole = 0;
        double versionFraction = 0.0;
        std::string hardwareVersion;
        std::string bootVersion;
        std::string compileDate;
        std::string compileTime;
        std::string description;
    };

    // Receiver model names; the position is the model id.
    static const char* ModelName(int id);
    static int ModelId(const char* name);

    VerData components[kMaxComponents];

protected:
    // Sets model, serial number and versions of record i and derives the
    // product, the version number and the description.
    void SetComponent(int i, int type, const std::string texts[7], bool withCompileStamp);
};

class NLogVERSION : public nVerStr, public virtual NOem4Hdr {
public:
    enum ComponentType { kUnknown = 0, kGpsCard = 1, kController = 2, kEnclosure = 3 };
    static constexpr int kRecordLength = 108;

    // Returns the header's sequence number.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    int componentCount = 0;
    int componentType[kMaxComponents] = {};

private:
    void DecodeBinary(nDataMsg& msg, const unsigned char* raw);
    void DecodeAscii(nDataMsg& msg, const unsigned char* raw, int body);
};
