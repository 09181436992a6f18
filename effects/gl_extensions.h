// Questions about the OpenGL driver of the current context.
#pragma once

// Whether the driver's extension string names the extension; false when
// there is no string (no current context).
bool driverHasExtension(const char* name);
