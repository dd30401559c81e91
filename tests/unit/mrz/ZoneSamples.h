#pragma once
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/WallClock.h"

// Zones used across the zone tests. Every check digit was computed by hand unless the name says
// otherwise; the ICAO ones are the specimens printed in Doc 9303.
namespace zones {

using Lines = std::vector<std::string>;

// TD3 passports.
inline const Lines icaoPassport = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                   "L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
inline const Lines moroccanPassport = {"P<MARALAMI<<MOHAMED<AMINE<<<<<<<<<<<<<<<<<<<",
                                       "UZ12345673MAR8705116M3509124BE123456<<<<<<00"};
inline const Lines germanPassport = {"P<D<<MUSTERMANN<<ERIKA<<<<<<<<<<<<<<<<<<<<<<",
                                     "C01X00T478D<<6408125F2702283<<<<<<<<<<<<<<<4"};
inline const Lines estonianPassport = {"P<ESTMAENNIK<<MARI<LIIS<<<<<<<<<<<<<<<<<<<<<",
                                       "KB00000003EST7501229F120522647501220010<<<02"};
// The passport of the bundled sample clip (data/samples/passport-mar.mp4).
inline const Lines sampleClipPassport = {"P<MAREL<AMRANI<<MOHAMMED<AMINE<<<<<<<<<<<<<<",
                                         "UZ48217366MAR9205174M2809067BK382716<<<<<<44"};
inline const Lines passportVisa = {"V<FRADOE<<JOHN<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<",
                                   "VX12345674USA9001011M3001019<<<<<<<<<<<<<<<<"};

// TD2.
inline const Lines icaoTravelDocument = {"I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<",
                                         "D231458907UTO7408122F1204159<<<<<<<6"};
inline const Lines travelDocumentVisa = {"V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<",
                                         "L8988901C4XXX4009078F9612109<<<<<<<<"};
inline const Lines travelDocumentLongNumber = {"I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<",
                                               "D23145890<UTO7408122F12041597349<<<2"};

// TD1.
inline const Lines icaoCard = {"I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6",
                               "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"};
inline const Lines germanCard = {"IDD<<T220001293<<<<<<<<<<<<<<<", "6408125F3107313D<<<<<<<<<<<<<4",
                                 "MUSTERMANN<<ERIKA<<<<<<<<<<<<<"};
inline const Lines residencePermit = {"IRFRAAB12345671<<<<<<<<<<<<<<<", "9001158F3306301MAR<<<<<<<<<<<0",
                                      "MARTIN<<CLAIRE<<<<<<<<<<<<<<<<"};
inline const Lines cardLongNumber = {"I<UTOD23145890<7349<<<<<<<<<<<", "3407127M9507122UTO<<<<<<<<<<<2",
                                     "STEVENSON<<PETER<JOHN<<<<<<<<<"};

// French identity cards (1995 model): two lines of 36 in a layout of their own.
inline const Lines frenchCard = {"IDFRADUPONT<<<<<<<<<<<<<<<<<<<750123",
                                 "8806750123451JEAN<<PIERRE<<8503150M0"};
inline const Lines frenchCardBerthier = {"IDFRABERTHIER<<<<<<<<<<<<<<<<<<<<<<<",
                                         "9409923102854CORINNE<<<<<<<6512068F4"};

}  // namespace zones

// Pins the wall clock to 15 June of the given year (noon UTC: the same year in every time zone).
class FixedYear {
public:
    explicit FixedYear(int year) {
        using namespace std::chrono;
        const sys_days day = year_month_day{std::chrono::year{year}, June, 15d};
        orvid::platform::WallClock::setSource([day] { return day + 12h; });
    }
    ~FixedYear() { orvid::platform::WallClock::setSource(nullptr); }
    FixedYear(const FixedYear&) = delete;
    FixedYear& operator=(const FixedYear&) = delete;
};

// Most zone tests read two-digit years as of 2026.
class ZoneTest : public ::testing::Test {
    FixedYear year_{2026};
};
