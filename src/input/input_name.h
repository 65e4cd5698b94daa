// What an input name is, and how it is shown to people.
#pragma once

#include <string>
#include <string_view>

// True for the names read as URLs: 8 characters or more beginning with
// "http://" or "ftp://", in any letter case.
bool isUrlInputName(std::string_view name);

// The name as it may be shown or stored (messages, report title, log): a
// password in a URL's user information becomes "***"; anything else is
// returned unchanged.
std::string displayInputName(std::string_view name);
