// lumora-pack inspect: what a package or a bare project file holds, as JSON.
#pragma once

#include <ostream>
#include <string>

namespace lumora::pack {

// Prints the JSON; returns 0 when the project loaded, 1 when it did not, 2 when
// the file cannot be read (nothing printed then). Never touches the working
// folder of the package.
int Inspect(const std::string& path, std::ostream& out);

}  // namespace lumora::pack
