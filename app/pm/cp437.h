// Code page 437, in which the table keeps every text.
#pragma once

#include <QString>

#include <string>

namespace pm {

QString fromCp437(const std::string& text);
QString fromCp437(const char* text);
std::string toCp437(const QString& text);

} // namespace pm
