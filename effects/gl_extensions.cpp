/*
 * Searches the current context's extension string for the name as a substring.
 */
#include "effects/gl_extensions.h"

#include <GL/gl.h>

#include <cstring>

bool driverHasExtension(const char* name) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions != nullptr && std::strstr(extensions, name) != nullptr;
}
