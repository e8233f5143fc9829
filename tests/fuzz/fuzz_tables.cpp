// The CSV readers: the kit's table reader with its field unpacking, and the bubble shooter's two
// table readers. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/CSVParser.h"
#include "Classes/bubble/data/CSVTable.h"
#include "core/KitSettings.h"
#include "tests/fuzz/reader_counts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int reader = data[0] % 3;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzzsupport::count(reader, 3);
    if (reader == 0) {
        // The id bound is the reader's own rule (tested); a small one keeps each run short.
        static const bool bounded = [] {
            zelto::KitSettings::set(zelto::KitSettings::kCsvMaxIdCount, "64");
            return true;
        }();
        (void)bounded;
        CSVParser parser;
        parser.parseText(text);
        for (std::size_t r = 0; r < parser.getRowCount() && r < 16; ++r)
            for (const std::string& field : *parser[static_cast<int>(r)]) {
                CSVParser::getIdsByString(field);
                CSVParser::getIntVectorsByString(field);
                CSVParser::getFloatVectorsByString(field);
                CSVParser::getStringVectorsByString(field);
            }
        return 0;
    }
    // The readers' own steps on the text (the file's bytes), then the table of each reader.
    struct Reader : CSVReaderBase {
        CSVTable tableOf(const std::string& bytes, bool dropLast) {
            readText(bytes);
            return table(dropLast ? width_ - 1 : width_);
        }
    } r;
    const CSVTable table = r.tableOf(text, reader == 2);
    (void)table;
    return 0;
}
