#include "Classes/bubble/data/CSVTable.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/FileUtils.h"

CCSVParse* CCSVParse::m_HCSVFile = nullptr;
CsvParser* CsvParser::m_HCSVFile = nullptr;

bool CSVReaderBase::openFile(const std::string& path) {
    return readText(engine::FileUtils::getInstance()->getStringFromFile(path));
}

bool CSVReaderBase::readText(std::string bytes) {
    rows_.clear();
    width_ = 0;
    if (bytes.empty()) return false;
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
    // A table saved by an editor may start with a byte-order mark; it is no part of the first field.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    std::vector<std::string> lines;
    StringSplit(bytes, lines, '\n');
    for (std::string& line : lines) {
        // CRLF tables: the carriage return would otherwise end up in the last field ("x.mp3\r").
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> fields;
        split(fields, line);
        if (static_cast<int>(fields.size()) > width_) width_ = static_cast<int>(fields.size());
        rows_.push_back(std::move(fields));
    }
    return true;
}

void CSVReaderBase::StringSplit(const std::string& text, std::vector<std::string>& parts, char separator) const {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void CSVReaderBase::split(std::vector<std::string>& fields, const std::string& line) const {
    const int length = static_cast<int>(line.size());
    int i = 0;
    while (true) {
        std::string field;
        int j = (i < length && line[i] == '"') ? advquoted(line, field, i + 1) : advplain(line, field, i);
        fields.push_back(field);
        if (j >= length) break;
        i = j + 1;
    }
}

int CSVReaderBase::advplain(const std::string& line, std::string& field, int start) const {
    size_t j = line.find_first_of(separator_, static_cast<size_t>(start));
    if (j == std::string::npos) j = line.size();
    field = line.substr(static_cast<size_t>(start), j - static_cast<size_t>(start));
    return static_cast<int>(j);
}

int CSVReaderBase::advquoted(const std::string& line, std::string& field, int start) const {
    field.clear();
    const int length = static_cast<int>(line.size());
    int j = start;
    for (; j < length; ++j) {
        if (line[j] == '"') {
            if (j + 1 < length && line[j + 1] == '"') {
                field += '"';
                ++j;
                continue;
            }
            // The quoted part is over: the rest up to the separator belongs to the field as it is.
            size_t k = line.find_first_of(separator_, static_cast<size_t>(j + 1));
            if (k == std::string::npos) k = line.size();
            field += line.substr(static_cast<size_t>(j + 1), k - static_cast<size_t>(j + 1));
            return static_cast<int>(k);
        }
        field += line[j];
    }
    return j;
}

const char* CSVReaderBase::getData(unsigned int row, unsigned int column) const {
    if (row >= rows_.size() || column >= rows_[row].size()) return "";
    return rows_[row][column].c_str();
}

int CSVReaderBase::findColsData(int column, const char* text) const {
    if (column < 0 || !text) return -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const char* v = getData(static_cast<unsigned>(i), static_cast<unsigned>(column));
        if (std::strcmp(v, text) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Each row keeps its own fields (a missing cell reads as empty through the callers' lookups),
// so a table costs what its file holds: padding every row to the widest one made a few kilobytes
// of separators cost gigabytes. The first data row alone is paired with every column name, as
// the level files keep their header in the names line and read it through that row.
CSVTable CSVReaderBase::table(int columns) const {
    CSVTable out;
    if (rows_.size() < 2) return out;
    const size_t limit = columns > 0 ? static_cast<size_t>(columns) : 0;
    const std::vector<std::string>& names = rows_[1];
    out.reserve(rows_.size() - 2);
    for (size_t r = 2; r < rows_.size(); ++r) {
        const std::vector<std::string>& fields = rows_[r];
        const size_t own = r == 2 ? std::max(fields.size(), names.size()) : fields.size();
        const size_t count = std::min(limit, own);
        CSVRow row;
        row.reserve(count);
        for (size_t c = 0; c < count; ++c)
            row.emplace_back(c < names.size() ? names[c] : std::string(), c < fields.size() ? fields[c] : std::string());
        out.push_back(std::move(row));
    }
    return out;
}

CCSVParse* CCSVParse::getInstance() {
    if (!m_HCSVFile) m_HCSVFile = new CCSVParse();
    return m_HCSVFile;
}

void CCSVParse::destroyInstance() {
    delete m_HCSVFile;
    m_HCSVFile = nullptr;
}

CSVTable CCSVParse::parserCsvFile(const std::string& path) {
    openFile(path);
    return table(width_);
}

CsvParser* CsvParser::getInstance() {
    if (!m_HCSVFile) m_HCSVFile = new CsvParser();
    return m_HCSVFile;
}

void CsvParser::destroyInstance() {
    delete m_HCSVFile;
    m_HCSVFile = nullptr;
}

CSVTable CsvParser::parserCsvFile(const std::string& path) {
    openFile(path);
    return table(width_ - 1);
}
