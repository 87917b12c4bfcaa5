// The parts of Lorquin's real quote sources without a process or a network: the configuration
// file, the URL, the time forms, the reading of CSV and JSON answers and the choice of the rows
// to store.
#include "lorquin/answer_parser.h"
#include "lorquin/import_error.h"
#include "lorquin/quote_source.h"
#include "lorquin/quote_time.h"
#include "lorquin/source_config.h"
#include "lorquin/source_import.h"
#include "lorquin/url_text.h"
#include "support/error_message.h"
#include "support/temp_directory.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace marlovex::lorquin {
namespace {

using formats::encodeDate;
using formats::encodeTime;
using testing_support::messageOf;

const DateTime today = encodeDate(2026, 12, 4);
constexpr double millisecond = 1.0 / 86400000.0;

// Central European time with its summer time, so that zone offsets convert to known clocks on
// any machine. Left set: no other test of this program reads the local time zone.
class CentralEuropeanTime : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
};

SourceConfig config(const std::string& text) {
    return parseSourceConfig(text, "Kursquellen.ini");
}

TEST(SourceConfigFile, ReadsEveryKeyWithCommentsAndAnySeparatorOrCase) {
    const auto read = config("\xEF\xBB\xBF; Kursquelle der Bank\n"
                             "[Quelle]\r\n"
                             "URL = https://quotes.example/q?s={Symbol}   ; die Quelle\n"
                             "format=CSV\n"
                             "Trennzeichen=;\n"
                             "Dezimalzeichen=,\t; deutsch\n"
                             "# eine Zeile Kommentar\n"
                             "SPALTE.ZEIT=Zeit\n"
                             "Spalte.Datum=Datum\n"
                             "Spalte.Kurs=Kurs;Schluss\n"
                             "Spalte.Volumen=Volumen\n"
                             "Timeout=12 ; Sekunden\n"
                             "\n"
                             "[symbole]\n"
                             "100=^GDAXI\n"
                             "200 = DE000XY12345 ; ein Schein\n");
    EXPECT_EQ(read.url, "https://quotes.example/q?s={Symbol}");
    EXPECT_EQ(read.format, AnswerFormat::Csv);
    EXPECT_EQ(read.separator, ';');
    EXPECT_EQ(read.decimalSeparator, ',');
    EXPECT_EQ(read.timeColumn, "Zeit");
    EXPECT_EQ(read.dateColumn, "Datum");
    EXPECT_EQ(read.priceColumn, "Kurs;Schluss");
    EXPECT_EQ(read.volumeColumn, "Volumen");
    EXPECT_EQ(read.timeout, std::chrono::seconds(12));
    EXPECT_EQ(read.symbols, (std::map<std::int64_t, std::string>{{100, "^GDAXI"}, {200, "DE000XY12345"}}));

    EXPECT_EQ(config("[Quelle]\nURL=file:///k\nTrennzeichen=; ; Semikolon\nSpalte.Kurs=K\n").separator, ';');
    EXPECT_EQ(config("[Quelle]\nURL=file:///k\nTrennzeichen=Tab\nSpalte.Kurs=K\n").separator, '\t');

    const auto json = config("[Quelle]\nURL=https://api.example/v1\nFormat=json\nZeilen=/data/quotes\n"
                             "Spalte.Zeit=/t\nSpalte.Kurs=/price/last\n");
    EXPECT_EQ(json.format, AnswerFormat::Json);
    EXPECT_EQ(json.rowsPointer, "/data/quotes");
    EXPECT_EQ(json.priceColumn, "/price/last");
}

TEST(SourceConfigFile, RefusesMalformedFilesNamingFileAndLine) {
    const std::vector<std::pair<std::string, std::string>> wrong{
        {"URL=http://q\n", "Zeile 1: 'URL' steht vor dem ersten Abschnitt"},
        {"[Quelle\n", "Zeile 1: '[Quelle' ist keine Abschnittsüberschrift"},
        {"[Extra]\n", "unbekannter Abschnitt [Extra]"},
        {"[Quelle]\nURL\n", "Zeile 2: erwartet wird Name=Wert"},
        {"[Quelle]\nURL=ftp://q\n", "Zeile 2: URL muss mit http://, https:// oder file:// beginnen"},
        {"[Quelle]\nURL=http://q\nurl=http://r\n", "Zeile 3: 'url' steht mehrmals"},
        {"[Quelle]\nFormat=xml\n", "Format muss csv oder json sein"},
        {"[Quelle]\nTrennzeichen=;;\n", "Trennzeichen muss ein einzelnes Zeichen"},
        {"[Quelle]\nDezimalzeichen=;\n", "Dezimalzeichen muss , oder . sein"},
        {"[Quelle]\nTimeout=0\n", "Timeout muss eine ganze Zahl"},
        {"[Quelle]\nTimeout=61\n", "Timeout muss eine ganze Zahl"},
        {"[Quelle]\nTimeout=5s\n", "Timeout muss eine ganze Zahl"},
        {"[Quelle]\nSpalte.Kurs=\n", "Spalte.Kurs ist leer"},
        {"[Quelle]\nPasswort=x\n", "unbekannter Eintrag 'Passwort'"},
        {"[Quelle]\nSpalte.Kurs=K\n", "fehlt URL="},
        {"[Quelle]\nURL=http://q\n", "fehlt Spalte.Kurs="},
        {"[Quelle]\nURL=http://q\nSpalte.Kurs=K\nSpalte.Datum=D\n", "Spalte.Datum braucht Spalte.Zeit"},
        {"[Quelle]\nURL=http://q\nSpalte.Kurs=K\nZeilen=/d\n", "Zeilen gilt nur für Format=json"},
        {"[Quelle]\nURL=http://q\nSpalte.Kurs=K\nTrennzeichen=,\n", "müssen verschieden sein"},
        {"[Quelle]\nURL=http://q\nFormat=json\nSpalte.Kurs=/k\nTrennzeichen=,\n", "gilt nur für Format=csv"},
        {"[Quelle]\nURL=http://q\nFormat=json\nSpalte.Kurs=kurs\n",
         "Zeile 4: Spalte.Kurs=kurs ist kein JSON-Zeiger"},
        {"[Quelle]\nURL=http://q\nFormat=json\nZeilen=data\nSpalte.Kurs=/k\n",
         "Zeilen=data ist kein JSON-Zeiger"},
        {"[Symbole]\nabc=X\n", "Zeile 2: 'abc' ist keine Instrumentnummer"},
        {"[Symbole]\n0=X\n", "'0' ist keine Instrumentnummer"},
        {"[Symbole]\n100=\n", "das Instrument 100 hat kein Symbol"},
    };
    for (const auto& [text, expected] : wrong) {
        const auto message = messageOf<ImportError>([&] { config(text); });
        EXPECT_NE(message.find("Fehler in der Kursquellen-Datei Kursquellen.ini"), std::string::npos) << text;
        EXPECT_NE(message.find(expected), std::string::npos) << text << " -> " << message;
    }
}

TEST(SourceConfigFile, IsFoundInAnyLetterCaseAndReadFromDisk) {
    const testing_support::TempDirectory directory;
    EXPECT_FALSE(findSourceConfig(directory.path()));
    directory.writeFile("KURSQUELLEN.INI", "[Quelle]\nURL=file:///q\nSpalte.Kurs=K\n[Symbole]\n7=X\n");
    const auto found = findSourceConfig(directory.path());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->filename(), "KURSQUELLEN.INI");
    EXPECT_EQ(readSourceConfig(*found).symbols.at(7), "X");
    directory.writeFile("KURSQUELLEN.INI", std::string(1024 * 1024 + 1, ';'));
    EXPECT_NE(messageOf<ImportError>([&] { readSourceConfig(*found); }).find("größer als 1 MB"),
              std::string::npos);
}

TEST(SourceUrl, EncodesSymbolsFillsInTheNumberAndMasksKeyLikeQueryValuesAndPasswords) {
    EXPECT_EQ(percentEncode("^GDAXI"), "%5EGDAXI");
    EXPECT_EQ(percentEncode("Royal Dutch"), "Royal%20Dutch");
    EXPECT_EQ(percentEncode("Münchener Rück"), "M%C3%BCnchener%20R%C3%BCck");
    EXPECT_EQ(percentEncode("A-Z_a.z~0&=/?"), "A-Z_a.z~0%26%3D%2F%3F");
    EXPECT_EQ(percentDecode("%5EGDAXI%2fx%zz%4"), "^GDAXI/x%zz%4");
    EXPECT_EQ(expandSourceUrl("https://q.example/{Symbol}?f={Firma}&s={Symbol}", "^GDAXI", 846900),
              "https://q.example/%5EGDAXI?f=846900&s=%5EGDAXI");
    EXPECT_EQ(expandSourceUrl("http://q/{Symbol}", "{Firma}", 1), "http://q/%7BFirma%7D");
    EXPECT_EQ(maskedUrl("https://api.example/q?s=%5EGDAXI&apikey=abc123&api_key=x&key=y&token=t"),
              "https://api.example/q?s=%5EGDAXI&apikey=***&api_key=***&key=***&token=***");
    EXPECT_EQ(
        maskedUrl("https://a/q?Access_Token=1;client-secret=2&PASSWORD=3&sig=4&signature=5&auth=6#top"),
        "https://a/q?Access_Token=***;client-secret=***&PASSWORD=***&sig=***&signature=***&auth=***#top");
    EXPECT_EQ(maskedUrl("https://user:geheim@a.example:8443/q?s=SAP&monkey=1&keys=2&design=3"),
              "https://***@a.example:8443/q?s=SAP&monkey=***&keys=2&design=3");
    // A user name alone is often the token itself.
    EXPECT_EQ(maskedUrl("https://3f9a77c1@a.example/q"), "https://***@a.example/q");
    EXPECT_EQ(maskedUrl("http://a/q?appid=1&pass=2&pwd=3&passage=4"),
              "http://a/q?appid=***&pass=***&pwd=***&passage=4");
    EXPECT_EQ(maskedUrl("file:///daten/kurse.csv"), "file:///daten/kurse.csv");
    EXPECT_EQ(maskedUrl("http://a?key"), "http://a?key");
}

TEST_F(CentralEuropeanTime, ReadsEveryTimeAndDateForm) {
    const auto at = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return encodeDate(y, mo, d) + encodeTime(h, mi, s, ms);
    };
    const std::vector<std::pair<std::string, DateTime>> forms{
        {"09:00:05", at(2026, 12, 4, 9, 0, 5)},
        {"17:29:59.25", at(2026, 12, 4, 17, 29, 59, 250)},
        {"2026-12-03 09:00:05", at(2026, 12, 3, 9, 0, 5)},
        {"2026-12-03T09:00:05", at(2026, 12, 3, 9, 0, 5)},
        {"2026-12-03T08:00:05Z", at(2026, 12, 3, 9, 0, 5)},
        {"2026-12-03T08:00:05.5Z", at(2026, 12, 3, 9, 0, 5, 500)},
        {"2026-12-03T09:00:05+01:00", at(2026, 12, 3, 9, 0, 5)},
        {"2026-12-03T03:00:05-05:00", at(2026, 12, 3, 9, 0, 5)},
        {"2026-12-03T12:00:05+0400", at(2026, 12, 3, 9, 0, 5)},
        {"2026-12-03 10:00:05+02", at(2026, 12, 3, 9, 0, 5)},
        {"2026-07-01T07:00:00Z", at(2026, 7, 1, 9, 0, 0)},
        {"2026-12-31T23:30:00-01:00", at(2027, 1, 1, 1, 30, 0)},
        {"1780300800", at(2026, 6, 1, 10, 0, 0)},
        {"1796119200.25", at(2026, 12, 1, 11, 0, 0, 250)},
    };
    for (const auto& [text, expected] : forms) {
        const auto parsed = parseQuoteTime(text, today);
        ASSERT_TRUE(parsed) << text;
        EXPECT_NEAR(*parsed, expected, millisecond / 2) << text;
    }
    for (const auto* wrong :
         {"", "9:00:05", "09:00", "24:00:00", "09:60:00", "09:00:05x", "2026-02-30 09:00:00",
          "2026-12-03X09:00:05", "03.12.2026 09:00:05", "2026-12-03T09:00:05+25:00",
          "2026-12-03T09:00:05 CET", "-5", "1e9", "12.5.3", "99999999999999", "093000", "20261204"}) {
        EXPECT_FALSE(parseQuoteTime(wrong, today)) << wrong;
    }
    EXPECT_EQ(localTimeOfUnixSeconds(1780300800), at(2026, 6, 1, 10, 0, 0));

    EXPECT_EQ(parseQuoteDate("2026-12-03"), encodeDate(2026, 12, 3));
    EXPECT_EQ(parseQuoteDate("03.12.2026"), encodeDate(2026, 12, 3));
    for (const auto* wrong : {"2026-13-01", "31.02.2026", "3.12.2026", "2026/12/03", "", "2026-12-03x"}) {
        EXPECT_FALSE(parseQuoteDate(wrong)) << wrong;
    }
    EXPECT_NEAR(*parseQuoteTime("09:30:00", *parseQuoteDate("03.12.2026")),
                encodeDate(2026, 12, 3) + encodeTime(9, 30, 0), millisecond / 2);
}

// A CSV source with a time, a price and a volume column, separated by ';' with decimal commas.
const std::string csvColumns =
    "[Quelle]\nURL=http://q\nSpalte.Zeit=Zeit\nSpalte.Kurs=Kurs\nSpalte.Volumen=Volumen\n";

SourceConfig jsonSource(std::optional<std::string> rows, std::string time, std::string price) {
    SourceConfig source;
    source.url = "http://q";
    source.format = AnswerFormat::Json;
    source.rowsPointer = std::move(rows);
    if (!time.empty()) {
        source.timeColumn = std::move(time);
    }
    source.priceColumn = std::move(price);
    return source;
}

const DateTime noon = today + encodeTime(12, 0, 0);

TEST(CsvAnswers, ReadRowsWithDecimalCommaOrPointAndRefuseWhatIsNoQuote) {
    const auto german = parseAnswer("Zeit;Name;Kurs;Volumen\r\n09:00:00;\"DAX; Index\";24012,50;1200\r\n\r\n"
                                    "09:00:30;DAX;24015;\n",
                                    config(csvColumns), noon);
    ASSERT_EQ(german.size(), 2u);
    EXPECT_NEAR(german[0].time, today + encodeTime(9, 0, 0), millisecond / 2);
    EXPECT_DOUBLE_EQ(german[0].price, 24012.5);
    EXPECT_EQ(german[0].volume, 1200);
    EXPECT_DOUBLE_EQ(german[1].price, 24015);
    EXPECT_FALSE(german[1].volume);

    const auto english = config(csvColumns + "Trennzeichen=,\nDezimalzeichen=.\nSpalte.Datum=date\n");
    const auto rows = parseAnswer(
        "\xEF\xBB\xBF\"date\",\"ZEIT\",\"kurs\",\"volumen\"\n2026-12-03,17:30:00,1.25,-250\n", english, noon);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].time, encodeDate(2026, 12, 3) + encodeTime(17, 30, 0), millisecond / 2);
    EXPECT_DOUBLE_EQ(rows[0].price, 1.25);
    EXPECT_EQ(rows[0].volume, -250);

    const auto now = parseAnswer("Kurs\n7,5\n", config("[Quelle]\nURL=http://q\nSpalte.Kurs=Kurs\n"), noon);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].time, noon);
    EXPECT_TRUE(parseAnswer("Zeit;Kurs;Volumen\n", config(csvColumns), noon).empty());

    const std::vector<std::pair<std::string, std::string>> wrong{
        {"", "die Antwort ist leer"},
        {"<html>Fehler</html>\n", "die Kopfzeile '<html>Fehler</html>' der Antwort hat keine Spalte 'Kurs'"},
        {"Zeit;Preis;Volumen\n09:00:00;1;1\n", "hat keine Spalte 'Kurs'"},
        {"Zeit;Kurs;Volumen\n09:00:00;24.012,50;1\n",
         "Zeile 2 der Antwort: '24.012,50' in der Spalte 'Kurs' ist kein Kurs"},
        {"Zeit;Kurs;Volumen\n09:00:00;24012.5;1\n", "'24012.5' in der Spalte 'Kurs' ist kein Kurs"},
        {"Zeit;Kurs;Volumen\n09:00:00;0;1\n", "der Kurs '0' ist nicht größer als 0"},
        {"Zeit;Kurs;Volumen\n09:00:00;-3,5;1\n", "der Kurs '-3,5' ist nicht größer als 0"},
        {"Zeit;Kurs;Volumen\n09:00:00;nan;1\n", "ist kein Kurs"},
        {"Zeit;Kurs;Volumen\n9 Uhr;1;1\n", "'9 Uhr' ist keine Zeit"},
        {"Zeit;Kurs;Volumen\n09:00:00;1;1,5\n",
         "'1,5' in der Spalte 'Volumen' ist kein ganzzahliges Volumen"},
        {"Zeit;Kurs;Volumen\n09:00:00;1\n", "Zeile 2 der Antwort hat nur 2 Felder, erwartet 3"},
        {"Zeit;Kurs;Volumen\n\"09:00:00;1;1\n", "ein Anführungszeichen ist nicht geschlossen"},
        {"Zeit;Kurs;Volumen\n09:00:00;\x01\x02\n;1\n", "'?"
                                                       "?'"},
    };
    for (const auto& [answer, expected] : wrong) {
        const auto message = messageOf<ImportError>([&] { parseAnswer(answer, config(csvColumns), noon); });
        EXPECT_NE(message.find(expected), std::string::npos) << answer << " -> " << message;
    }
}

// Under Central European time, as times may be Unix seconds given as numbers.
TEST_F(CentralEuropeanTime, JsonAnswersReadASingleQuoteAndASeriesUnderPointers) {
    auto single = jsonSource(std::nullopt, "/quote/time", "/quote/price");
    single.volumeColumn = "/quote/volume";
    const auto one = parseAnswer(
        R"({"quote":{"time":"2026-12-04T09:15:00","price":"24012,5","volume":1200.0}})", single, noon);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].time, today + encodeTime(9, 15, 0), millisecond / 2);
    EXPECT_DOUBLE_EQ(one[0].price, 24012.5);
    EXPECT_EQ(one[0].volume, 1200);

    auto series = jsonSource("/data/rows", "/t", "/p/0");
    series.volumeColumn = "/v";
    const auto rows = parseAnswer(R"({"data":{"rows":[{"t":"09:00:00","p":[101.5],"v":"1001"},
                                      {"t":"09:01:00","p":["101.75"],"v":null},
                                      {"t":"09:02:00","p":[102],"v":""}]}})",
                                  series, noon);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_DOUBLE_EQ(rows[0].price, 101.5);
    EXPECT_EQ(rows[0].volume, 1001);
    EXPECT_DOUBLE_EQ(rows[1].price, 101.75);
    EXPECT_FALSE(rows[1].volume);
    EXPECT_DOUBLE_EQ(rows[2].price, 102);
    EXPECT_FALSE(rows[2].volume);
    EXPECT_NEAR(rows[2].time, today + encodeTime(9, 2, 0), millisecond / 2);

    const auto untimed = parseAnswer(R"({"last":7})", jsonSource(std::nullopt, "", "/last"), noon);
    ASSERT_EQ(untimed.size(), 1u);
    EXPECT_EQ(untimed[0].time, noon);
    // A series without times: its last row is the current price.
    const auto latest = parseAnswer(R"([{"p":1},{"p":2},{"p":3}])", jsonSource("", "", "/p"), noon);
    ASSERT_EQ(latest.size(), 1u);
    EXPECT_DOUBLE_EQ(latest[0].price, 3);
    EXPECT_TRUE(parseAnswer(R"({"d":[]})", jsonSource("/d", "/t", "/p"), noon).empty());

    const auto unixTimes =
        parseAnswer(R"([{"t":1796119200,"p":1},{"t":1796119200.5,"p":2}])", jsonSource("", "/t", "/p"), noon);
    ASSERT_EQ(unixTimes.size(), 2u);
    EXPECT_NEAR(unixTimes[0].time, encodeDate(2026, 12, 1) + encodeTime(11, 0, 0), millisecond / 2);
    EXPECT_NEAR(unixTimes[1].time, encodeDate(2026, 12, 1) + encodeTime(11, 0, 0, 500), millisecond / 2);
}

TEST(JsonAnswers, RefuseWhatIsNoQuote) {
    auto withVolume = jsonSource("/d", "/t", "/p");
    withVolume.volumeColumn = "/v";
    const std::vector<std::pair<std::string, std::string>> wrong{
        {"Zeit;Kurs\n", "die Antwort ist kein gültiges JSON"},
        {"{\"d\":[", "die Antwort ist kein gültiges JSON"},
        {R"({"x":[]})", "die Antwort: das Feld '/d' fehlt"},
        {R"({"d":{"t":1}})", "hat unter '/d' keine Liste von Kursen"},
        {R"({"d":[{"t":"09:00:00","v":1}]})", "Zeile 1 der Antwort: das Feld '/p' fehlt"},
        {R"({"d":[{"t":"09:00:00","p":1,"v":1},{"p":1,"v":1}]})", "Zeile 2 der Antwort: das Feld '/t' fehlt"},
        {R"({"d":[{"t":"09:00:00","p":"abc","v":1}]})", "'abc' in der Spalte '/p' ist kein Kurs"},
        {R"({"d":[{"t":"09:00:00","p":true,"v":1}]})", "'true' in der Spalte '/p' ist kein Kurs"},
        {R"({"d":[{"t":"09:00:00","p":-1,"v":1}]})", "der Kurs '-1' ist nicht größer als 0"},
        {R"({"d":[{"t":"09:00:00","p":"0,0","v":1}]})", "der Kurs '0,0' ist nicht größer als 0"},
        {R"({"d":[{"t":"morgen","p":1,"v":1}]})", "'morgen' ist keine Zeit"},
        {R"({"d":[{"t":1e300,"p":1,"v":1}]})", "ist keine Zeit in Unix-Sekunden"},
        {R"({"d":[{"t":"09:00:00","p":1,"v":1.5}]})",
         "'1.5' in der Spalte '/v' ist kein ganzzahliges Volumen"},
        {R"({"d":[{"t":"09:00:00","p":1,"v":[1]}]})", "ist kein ganzzahliges Volumen"},
        {R"({"d":[3]})", "Zeile 1 der Antwort: das Feld '/p' fehlt"},
        {std::string(100000, '['), "tiefer als 64 Ebenen"},
        {R"({"d":[{"t":"09:00:00","p":1e400,"v":1}]})", "JSON, das nicht gelesen werden kann"},
    };
    for (const auto& [answer, expected] : wrong) {
        const auto message = messageOf<ImportError>([&] { parseAnswer(answer, withVolume, noon); });
        EXPECT_NE(message.find(expected), std::string::npos) << answer.substr(0, 80) << " -> " << message;
    }
}

TEST(NewQuotes, AreTodaysRowsAfterTheLastQuoteUpToAMinuteAhead) {
    const auto at = [](int h, int m, int s) { return today + encodeTime(h, m, s); };
    const std::vector<SourceRow> rows{{at(9, 2, 0), 3, std::nullopt},
                                      {at(9, 0, 0), 1, 1001},
                                      {at(9, 1, 0), 2, std::nullopt},
                                      {at(9, 1, 0), 2.5, std::nullopt},
                                      {today - 1 + encodeTime(17, 0, 0), 9, std::nullopt},
                                      {at(12, 0, 59), 4, std::nullopt},
                                      {at(12, 1, 1), 5, std::nullopt}};
    const auto all = newQuotes(rows, 17, std::nullopt, noon);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_DOUBLE_EQ(all[0].price, 1);
    EXPECT_EQ(all[0].volume, 1001);
    EXPECT_EQ(all[0].instrument, 17);
    EXPECT_DOUBLE_EQ(all[1].price, 2);
    EXPECT_DOUBLE_EQ(all[2].price, 3);
    EXPECT_DOUBLE_EQ(all[3].price, 4);

    const market::Quote last{17, at(9, 1, 0), 2, std::nullopt};
    const auto later = newQuotes(rows, 17, last, noon);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_DOUBLE_EQ(later[0].price, 3);
    EXPECT_TRUE(newQuotes(rows, 17, market::Quote{17, at(12, 5, 0), 1, std::nullopt}, noon).empty());
    const market::Quote yesterday{17, today - 0.5, 1, std::nullopt};
    EXPECT_EQ(newQuotes(rows, 17, yesterday, noon).size(), 4u);
}

TEST(FileSources, AreReadUpToTheSizeLimit) {
    const testing_support::TempDirectory directory;
    const auto file = directory.writeFile("Kurse ^DAX.csv", "Zeit;Kurs\n09:00:00;1\n");
    std::string encodedPath;
    for (const auto& part : file) {
        if (part != "/") {
            encodedPath += "/" + percentEncode(part.string());
        }
    }
    const auto fetch = [](const std::string& url) { return fetchAnswer(url, std::chrono::seconds(1)); };
    EXPECT_EQ(fetch("file://" + encodedPath), "Zeit;Kurs\n09:00:00;1\n");
    EXPECT_EQ(fetch("file://localhost" + file.string()), "Zeit;Kurs\n09:00:00;1\n");
    directory.writeFile("gross.csv", std::string(maximumAnswerSize + 1, 'x'));
    const std::pair<std::string, std::string> refused[] = {
        {"file://" + (directory.path() / "gross.csv").string(), "größer als 4 MB"},
        {"file://" + (directory.path() / "fehlt.csv").string(), "kann nicht geöffnet werden"},
        {"file://" + directory.path().string(), "keine gewöhnliche Datei"},
        {"file://daten/kurse.csv", "absoluten Pfad"},
    };
    for (const auto& [url, reason] : refused) {
        const auto message = messageOf<ImportError>([&] { fetch(url); });
        EXPECT_NE(message.find(reason), std::string::npos) << url << " -> " << message;
    }
}

} // namespace
} // namespace marlovex::lorquin
