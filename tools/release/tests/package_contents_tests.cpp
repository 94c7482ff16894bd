// What a player unpacks from the release zip, checked on the unpacked copy
// (its folder in LUMB_PACKAGE_DIR; tools/release/tests/package_tests.sh
// makes the zip, unpacks it and runs these tests).
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/version.h"
#include "game/address_profile.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// An unset variable gives a path starting at "\" instead of building a string from null, which is
// undefined. The tests assert that the variable is set before they come here.
std::string PackageFile(const char* name) {
    const char* dir = getenv("LUMB_PACKAGE_DIR");
    return std::string(dir ? dir : "") + "\\" + name;
}

// Loads the version resource of the packaged exe once per test. A failed ASSERT in SetUp keeps the
// test body from running, so the tests can rely on info_ being filled.
class PackagedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("LUMB_PACKAGE_DIR"), nullptr) << "run by package_tests.sh";
        exe_ = PackageFile("Lumbreval.exe");
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(exe_.c_str(), &ignored);
        ASSERT_NE(size, 0u) << exe_ << " carries no version resource";
        info_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(exe_.c_str(), 0, size, info_.data()));
    }
    // A string of the version resource's first translation, or null.
    const char* Text(const char* name) {
        // The layout of one entry of the Translation block: two 16-bit words, language first.
        // VerQueryValueA makes t point into info_, so nothing is to be freed.
        struct Translation { WORD language, codePage; }* t = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(info_.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&t), &length) ||
            length < sizeof *t) {
            return nullptr;
        }
        char path[128];
        // The subblock name is made of both words as four hex digits each: language 0x0411 with
        // code page 0x04b0 gives "\StringFileInfo\041104b0\ProductName". That prefix takes 25
        // characters, so name may have at most 102 in the 128-byte path.
        wsprintfA(path, "\\StringFileInfo\\%04x%04x\\%s", t->language, t->codePage, name);
        char* value = nullptr;
        if (!VerQueryValueA(info_.data(), path, reinterpret_cast<void**>(&value), &length)) return nullptr;
        // Points into info_ and stays valid only as long as that vector is neither resized nor
        // destroyed.
        return value;
    }
    std::string exe_;
    // The raw version resource; the pointers from VerQueryValueA lead into it.
    std::vector<char> info_;
};

TEST_F(PackagedProgram, CarriesTheVersionOfTheSource) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info_.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD ms = MAKELONG(LUMB_VERSION_MINOR, LUMB_VERSION_MAJOR), ls = MAKELONG(0, LUMB_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, ms);
    EXPECT_EQ(fixed->dwFileVersionLS, ls);
    EXPECT_EQ(fixed->dwProductVersionMS, ms);
    EXPECT_EQ(fixed->dwProductVersionLS, ls);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(PackagedProgram, NamesItselfInTheFileProperties) {
    // What Explorer's details page shows.
    const struct { const char* name; const char* text; } kTexts[] = {
        {"ProductName", "Lumbreval"},
        {"ProductVersion", LUMB_VERSION_TEXT},
        {"FileVersion", LUMB_VERSION_TEXT},
        {"OriginalFilename", "Lumbreval.exe"},
    };
    for (const auto& t : kTexts) {
        const char* value = Text(t.name);
        ASSERT_NE(value, nullptr) << t.name;
        EXPECT_STREQ(value, t.text) << t.name;
    }
    // These two are free wording, so they only have to be there and mention the program's name.
    for (const char* name : {"FileDescription", "LegalCopyright"}) {
        const char* value = Text(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_NE(strstr(value, "Lumbreval"), nullptr) << name << ": " << value;
    }
}

TEST(PackagedProgramHeader, DeclaresWindowsVistaAsTheOldestSystem) {
    ASSERT_NE(getenv("LUMB_PACKAGE_DIR"), nullptr) << "run by package_tests.sh";
    std::string image = ReadFileBytes(PackageFile("Lumbreval.exe"));
    // Each ASSERT from here on guards the reads after it: the size before the DOS header is read,
    // and its signature before e_lfanew is used.
    ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
    ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
    // The whole 32-bit header must lie inside the file: with e_lfanew at 128 and a header of 248
    // bytes, the image needs at least 376 bytes.
    ASSERT_LE(static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS32), image.size());
    const IMAGE_NT_HEADERS32* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(image.data() + dos->e_lfanew);
    ASSERT_EQ(nt->Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    // The 64-bit optional header has another layout, so the fields below are meaningful only after
    // this check.
    ASSERT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    // Windows refuses an exe whose subsystem version is above its own with
    // its own message; 6.0 is Vista.
    EXPECT_EQ(nt->OptionalHeader.MajorSubsystemVersion, 6);
    EXPECT_EQ(nt->OptionalHeader.MinorSubsystemVersion, 0);
    EXPECT_EQ(nt->OptionalHeader.MajorOperatingSystemVersion, 6);
    EXPECT_EQ(nt->OptionalHeader.MinorOperatingSystemVersion, 0);
}

// The sample with the ';' taken off its key lines, as a player would make
// SwrAddr.ini of it, loaded by the program's own reader.
class PackagedSample : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("LUMB_PACKAGE_DIR"), nullptr) << "run by package_tests.sh";
        std::istringstream in(ReadFileBytes(PackageFile("SwrAddr.ini.sample")));
        std::string line;
        while (std::getline(in, line)) {
            // getline cuts at the line feed and leaves the carriage return; Load puts both back.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A commented key line: ";KEY=value".
            size_t eq = line.find('=');
            // From index 1 on, the first character that is neither a capital letter nor an
            // underscore must be the '='. In ";SWR_WINDOW_TEXT=..." both searches give 16, so the
            // line counts; in "; note = x" the space at 1 comes first and the line stays a
            // comment. A key with a digit or a small letter would stay one too.
            if (line.size() > 1 && line[0] == ';' && eq != std::string::npos &&
                line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", 1) == eq) {
                line.erase(0, 1);
                // Taken before the push_back below, so it is the index this line is about to get
                // in lines_.
                keyLines_.push_back(lines_.size());
            }
            lines_.push_back(line);
        }
    }

    SwrAddressProfile Load(const std::vector<std::string>& lines) {
        std::string file;
        for (const std::string& l : lines) file += l + "\r\n";
        // EXPECT and not ASSERT, since ASSERT returns without a value and so does not compile in a
        // function that returns a profile.
        EXPECT_TRUE(WriteFileBytes(folder_.File("SwrAddr.ini"), file));
        return LoadSwrAddressProfile(folder_.path().c_str());
    }
    SwrAddressProfile LoadDefaults() {
        // Removes what an earlier Load left, so the reader finds no file and its result can stand
        // for the defaults. When there is none yet, the failing delete does no harm.
        DeleteFileA(folder_.File("SwrAddr.ini").c_str());
        return LoadSwrAddressProfile(folder_.path().c_str());
    }

    // The sample's lines without line ends, key lines already uncommented.
    std::vector<std::string> lines_;
    // Indexes into lines_ of the key lines.
    std::vector<size_t> keyLines_;
    TempDir folder_;
};

// The fields in which two profiles differ.
std::set<std::string> Differences(const SwrAddressProfile& a, const SwrAddressProfile& b) {
    // Pointers to members let one loop compare the numbers and report them by name. A field added
    // to the profile must be entered here too, or the tests below do not notice it.
    const struct { const char* name; uint32_t SwrAddressProfile::*field; } kNumbers[] = {
        {"pBattleMgr", &SwrAddressProfile::pBattleMgr}, {"pNetObject", &SwrAddressProfile::pNetObject},
        {"commMode", &SwrAddressProfile::commMode},     {"lCharId", &SwrAddressProfile::lCharId},
        {"rCharId", &SwrAddressProfile::rCharId},       {"sceneId", &SwrAddressProfile::sceneId},
        {"lCharOfs", &SwrAddressProfile::lCharOfs},     {"rCharOfs", &SwrAddressProfile::rCharOfs},
        {"btlModeOfs", &SwrAddressProfile::btlModeOfs}, {"lProfOfs", &SwrAddressProfile::lProfOfs},
        {"rProfOfs", &SwrAddressProfile::rProfOfs},     {"netUdpOfs", &SwrAddressProfile::netUdpOfs},
        {"adrBegOfs", &SwrAddressProfile::adrBegOfs},   {"toAddrOfs", &SwrAddressProfile::toAddrOfs},
        {"winCntOfs", &SwrAddressProfile::winCntOfs},
    };
    std::set<std::string> out;
    if (strcmp(a.windowClass, b.windowClass) != 0) out.insert("windowClass");
    if (strcmp(a.windowText, b.windowText) != 0) out.insert("windowText");
    for (const auto& n : kNumbers) {
        if (a.*n.field != b.*n.field) out.insert(n.name);
    }
    return out;
}

TEST_F(PackagedSample, UncommentedItGivesExactlyTheDefaultsOfVersion106) {
    // With no key line found, the sample would load as a file of comments and the comparison could
    // pass without testing a value.
    ASSERT_FALSE(keyLines_.empty());
    SwrAddressProfile defaults = LoadDefaults();
    SwrAddressProfile fromSample = Load(lines_);
    EXPECT_TRUE(Differences(defaults, fromSample).empty())
        << "the sample's values differ from the defaults in " << ::testing::PrintToString(Differences(defaults, fromSample));
}

TEST_F(PackagedSample, EachKeyLineIsAKeyOfTheProgramAndTogetherTheyCoverEveryValue) {
    SwrAddressProfile fromSample = Load(lines_);
    std::set<std::string> covered;
    for (size_t i = 0; i < keyLines_.size(); ++i) {
        // A fresh copy for each key, so exactly one line differs from the sample in each round.
        std::vector<std::string> lines = lines_;
        std::string& line = lines[keyLines_[i]];
        // A value no default has: a number for the addresses, a text for the names.
        line = line.substr(0, line.find('=') + 1) + std::to_string(4000000 + i);
        // An empty set means the program does not read this key; more than one name means the key
        // reaches several fields.
        std::set<std::string> changed = Differences(fromSample, Load(lines));
        EXPECT_EQ(changed.size(), 1u) << "changing " << line << " changed " << ::testing::PrintToString(changed);
        covered.insert(changed.begin(), changed.end());
    }
    // A profile that differs from the defaults in every field names them all.
    SwrAddressProfile other;
    // Sets each number to 0x01010101 and fills both texts with the byte 1. The last byte of each
    // text is then set to zero, because Differences compares them with strcmp.
    memset(&other, 0x01, sizeof other);
    other.windowClass[sizeof other.windowClass - 1] = '\0';
    other.windowText[sizeof other.windowText - 1] = '\0';
    EXPECT_EQ(covered, Differences(fromSample, other));
}

TEST_F(PackagedSample, IsShiftJisTextWithWindowsLineEnds) {
    std::string bytes = ReadFileBytes(PackageFile("SwrAddr.ini.sample"));
    // "東方緋想天 Ver1.06" in Shift_JIS, as the program compares the title.
    EXPECT_NE(bytes.find(";SWR_WINDOW_TEXT=\x93\x8C\x95\xFB\x94\xEA\x91\x7A\x93\x56 Ver1.06\r\n"), std::string::npos);
    // The second byte of a Shift_JIS character is 0x40 or higher, so a 0x0A byte is a real line
    // feed and the text can be scanned byte by byte.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            // The test i > 0 comes first, so a line feed at the very start fails the check without
            // a read before the text.
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at byte " << i;
        }
    }
}

}  // namespace
