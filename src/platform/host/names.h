// File names between the host (UTF-8) and the screen (code page 437).
#pragma once

#include <string>
#include <string_view>

// File names on the host are UTF-8; the screen shows code page 437.  A
// character that code page 437 lacks is shown as "?" (and `exact` is then
// false: the text shown cannot name the file).
std::string HostNameToScreen(std::string_view hostName, bool& exact);
std::string HostNameToScreen(std::string_view hostName);
std::string HostNameFromScreen(std::string_view screenName);
