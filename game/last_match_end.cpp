/*
 * Turns a match end into one line of hexadecimal text and keeps it under a single settings key.
 * Describe builds that text for both callers: RememberMatchEnd stores it, and IsRememberedMatchEnd
 * builds it afresh and compares it with the stored one. Without a settings file no end counts as
 * remembered.
 */
#include "game/last_match_end.h"

#include "base/base.h"
#include "base/settings.h"

namespace {

const char kSection[] = "LastMatchEnd";
const char kKey[] = "End";
// The process id, its creation time and the values of the result that make
// a row, in hexadecimal.
const DWORD kTextBytes = 2 * (sizeof(DWORD) + sizeof(uint64_t) + sizeof(MatchSnapshot)) + 1;

struct HexText {
    char (&text)[kTextBytes];
    DWORD length;
    // Each call goes on at length, over the zero the last one left, so the pieces join into one
    // string.
    void Bytes(const void* from, uint32_t count) {
        const unsigned char* bytes = static_cast<const unsigned char*>(from);
        for (uint32_t i = 0; i < count; ++i) {
            text[length++] = "0123456789ABCDEF"[bytes[i] >> 4];
            text[length++] = "0123456789ABCDEF"[bytes[i] & 15];
        }
        text[length] = '\0';
    }
};

// Writes 4 + 8 + 20 + 72 = 104 bytes as 208 digits, within the 241 characters of text. Another
// order or set of values would no longer match a text stored before.
void Describe(const MatchEnd& end, char (&text)[kTextBytes]) {
    HexText hex = {text, 0};
    hex.Bytes(&end.processId, sizeof end.processId);
    hex.Bytes(&end.processStart, sizeof end.processStart);
    const MatchSnapshot& r = end.result;
    hex.Bytes(&r.commMode, sizeof r.commMode);
    hex.Bytes(&r.leftCharId, sizeof r.leftCharId);
    hex.Bytes(&r.rightCharId, sizeof r.rightCharId);
    hex.Bytes(&r.leftWins, sizeof r.leftWins);
    hex.Bytes(&r.rightWins, sizeof r.rightWins);
    hex.Bytes(r.leftName, sizeof r.leftName);
    hex.Bytes(r.rightName, sizeof r.rightName);
}

}  // namespace

bool IsRememberedMatchEnd(const ProgramSettings& settings, const MatchEnd& end) {
    if (settings.file.length == 0) return false;
    char stored[kTextBytes], now[kTextBytes];
    SettingsReadString(settings, kSection, kKey, "", stored, sizeof stored);
    Describe(end, now);
    return lstrcmpA(stored, now) == 0;
}

void RememberMatchEnd(const ProgramSettings& settings, const MatchEnd& end) {
    // Without a settings file the platform would write into win.ini.
    if (settings.file.length == 0) return;
    char text[kTextBytes];
    Describe(end, text);
    SettingsWriteString(settings, kSection, kKey, text);
}
