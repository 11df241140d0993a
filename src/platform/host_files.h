// Host files named on the command line: an input bound to a DOS name (a file
// given by its host path, or standard input), the output stream of a batch
// print, and the checks the command line makes before it starts.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// Binds the host file `host_path` to its 8.3 name in its directory, returned in
// *dos_name: until the next bind or unbind, opening that name for reading reads
// the file, wherever the DOS current directory is. With `rereadable` every open
// reads it from the start again; a pipe or device is then first copied to an
// unnamed temporary file. False with the host's reason (strerror) when the file
// cannot be read.
bool bind_input_file(const std::string& host_path, bool rereadable, std::string* dos_name,
                     std::string* reason);
// Binds standard input to `dos_name`; its file date is the time it is read.
bool bind_standard_input(const std::string& dos_name, bool rereadable, std::string* reason);
void unbind_input();

// A DOS handle writing to the host file `host_path`, created or emptied, or to
// standard output for "-". False with the host's reason. *regular (when
// given) tells whether it writes to a regular file.
bool open_output(const std::string& host_path, uint16_t* handle, std::string* reason,
                 bool* regular = nullptr);

// A DOS handle printing into a PDF file at `host_path` (pdf_printer.h), which
// takes the name when the handle closes; false with the reason (no font, a
// directory that cannot be written).
bool open_pdf_output(const std::string& host_path, uint16_t* handle, std::string* reason);

// Whether two host paths name the same existing regular file.
bool same_host_file(const std::string& a, const std::string& b);
// Whether `host_path` is a directory; false with the host's reason
// ("Not a directory" for anything else).
bool is_host_directory(const std::string& host_path, std::string* reason);

}  // namespace pc
