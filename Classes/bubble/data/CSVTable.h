// The bubble shooter's two CSV readers. Both parse a whole file into rows of text fields and hand
// back a table whose fields are paired with the column names of the file's second line; CsvParser
// leaves the last column out. Main thread only.
#pragma once
#include <string>
#include <utility>
#include <vector>

using CSVRow = std::vector<std::pair<std::string, std::string>>;
using CSVTable = std::vector<CSVRow>;

// The shared splitting machinery; the two readers differ only in the columns they hand back.
class CSVReaderBase {
public:
    bool openFile(const std::string& path);
    bool readText(std::string bytes);   // openFile's reading of a text already in memory
    const char* getData(unsigned int row, unsigned int column) const;
    int findColsData(int column, const char* text) const;

    void StringSplit(const std::string& text, std::vector<std::string>& parts, char separator) const;
    void split(std::vector<std::string>& fields, const std::string& line) const;
    int advquoted(const std::string& line, std::string& field, int start) const;
    int advplain(const std::string& line, std::string& field, int start) const;

    const std::vector<std::vector<std::string>>& rows() const { return rows_; }
    int width() const { return width_; }

protected:
    CSVReaderBase() = default;
    // Rows from the third line on, with the first `columns` fields of each paired with the names.
    CSVTable table(int columns) const;

    std::vector<std::vector<std::string>> rows_;
    std::string separator_ = ",";
    int width_ = 0;
};

class CCSVParse : public CSVReaderBase {
public:
    static CCSVParse* getInstance();
    static void destroyInstance();
    CSVTable parserCsvFile(const std::string& path);

    static CCSVParse* m_HCSVFile;
};

class CsvParser : public CSVReaderBase {
public:
    static CsvParser* getInstance();
    static void destroyInstance();
    CSVTable parserCsvFile(const std::string& path);

    static CsvParser* m_HCSVFile;
};
