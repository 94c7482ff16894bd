#include "base/name_search.h"

namespace {

// The lead bytes of code page 932; the table is fixed so that a name is cut
// into characters the same way whatever code page the system runs with.
bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

unsigned char FoldAscii(unsigned char byte) { return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte; }

// Compares part with the name from a character start of the name. Both walk
// the same characters: a lead byte of part must equal the name's byte there,
// which is then a lead byte of the name too, so the two stay in step.
bool MatchesAt(const unsigned char* name, uint32_t available, const unsigned char* part, uint32_t partLength) {
    if (partLength > available) return false;
    for (uint32_t i = 0; i < partLength; ++i) {
        unsigned char wanted = part[i];
        if (IsLeadByte(wanted)) {
            // A part cut after a lead byte (never typed, but possible) asks
            // for that byte alone.
            if (name[i] != wanted || (i + 1 < partLength && name[i + 1] != part[i + 1])) return false;
            ++i;
        } else if (FoldAscii(name[i]) != FoldAscii(wanted)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool NameContainsPart(const char* name, uint32_t nameLength, const char* part, uint32_t partLength) {
    if (partLength == 0) return true;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
    const unsigned char* wanted = reinterpret_cast<const unsigned char*>(part);
    for (uint32_t start = 0; start < nameLength; start += IsLeadByte(bytes[start]) ? 2 : 1) {
        if (MatchesAt(bytes + start, nameLength - start, wanted, partLength)) return true;
    }
    return false;
}
