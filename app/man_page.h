// The manual page qvdemo(6), in troff, made from the same option and key lists as --help.
#pragma once

#include <string>

// The page for this version; packFolder is the installed data folder the page names.
std::string ManPage(const std::string& version, const std::string& packFolder);

// Text made safe for troff: backslashes and hyphens escaped, a line never starting with a control
// character.
std::string TroffText(const std::string& text);
