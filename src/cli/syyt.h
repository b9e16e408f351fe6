// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The causes a port gives for a failed opening are the system's own words
// (strerror, or Qt's text built from it), in English on most machines. The
// command line's other messages are Finnish; so are its causes.

#include <string>

namespace sirutin::cli {

// `syy` in Finnish when it is the system's text of an error number a port
// opening can meet (a missing device, no permission, a device in use, a file
// or folder that is no serial port ...); any other text as it is.
std::string SuomeksiSyy(const std::string& syy);

}  // namespace sirutin::cli
