// Code page 437, the single-byte code page of the program's texts, to and
// from the toolkit's strings. Qt has no codec for it; the table is the
// platform formats' own.
#include "cp437.h"

#include "code_page_437.h"

#include <QList>

namespace pm {

QString fromCp437(const std::string& text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (unsigned char b : text)
        out.append(QChar(static_cast<char16_t>(cp437::character(b))));
    return out;
}

QString fromCp437(const char* text) {
    return text ? fromCp437(std::string(text)) : QString();
}

std::string toCp437(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (char32_t c : text.toUcs4()) {
        int byte = c < 0x80 ? static_cast<int>(c) : cp437::byteOf(c);
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return out;
}

} // namespace pm
