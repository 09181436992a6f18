# The warnings every target is built with, the show's, the tests', the tools'
# and the data generator's alike:
#   -Wall    the common warnings about questionable code
#   -Wextra  further ones: unused parameters, signed and unsigned compared,
#            missing initializers, fall-through in switches
# With FOUNTAIN_WERROR each of them stops the build. It is off by default, so
# that a newer compiler's new warnings cannot break a user's build; CI builds
# turn it on.
option(FOUNTAIN_WERROR "Treat compiler warnings as errors" OFF)

function(fountain_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(FOUNTAIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Stops the configuration when a target that compiles code in dir or below it
# was not given the warnings, so that a new target cannot miss them.
function(fountain_check_target_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      get_target_property(options ${target} COMPILE_OPTIONS)
      if(NOT "-Wextra" IN_LIST options)
        message(FATAL_ERROR "${target} is built without the project's warnings: "
          "call fountain_target_warnings(${target})")
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    fountain_check_target_warnings(${subdir})
  endforeach()
endfunction()
