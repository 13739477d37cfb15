#pragma once

#include <QString>

class FrameBuffer;
class Telemetry;

// What the decoder tells the window while it decodes, in this order, before the new
// record's texts are written.
class BeaconListener {
public:
    virtual ~BeaconListener() = default;
    virtual void ShowFrameAddress(const QString& label) = 0;
    virtual void RecordCountChanged(int recordCount) = 0;
};

// "SOURCE-SSID->DEST-SSID" from the AX.25 address bytes 1..14.
QString AddressLabel(const FrameBuffer& frame);

// Turns the frame in telemetry.FrameBytes into a new record at the end of the store.
// Every frame becomes a record; the callers check its length.
void DecodeBeacon(Telemetry& telemetry, BeaconListener* listener = nullptr);
