// Opening a web link or a file through the desktop's link handler.
#pragma once

namespace platform {

// Opens an absolute URL (scheme://...) by starting the desktop's opener.
// False when the text is not a valid URL or the opener cannot be started.
bool OpenWebLink(const char* url);
// Opens a file path (relative paths are taken from the working directory).
// False when the path is empty or the opener cannot be started.
bool OpenFileLink(const char* path);

// True when text can be made into a URL: printable ASCII without blanks or
// the characters that URLs never carry unescaped.
bool IsValidUrlText(const char* text);

} // namespace platform
