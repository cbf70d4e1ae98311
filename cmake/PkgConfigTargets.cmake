# The imported targets of pkg_check_modules(... IMPORTED_TARGET), the same at every configuration.
#
# A module whose compile flags name a folder with "-isystem" (libzmq names the Kerberos headers'
# folder that way) gives the target that folder as an include folder at the first configuration
# and as a compile flag at every later one: CMake moves it only in the values it has just read,
# not in the cached values it reads from then on. A second configuration would then change the
# compile rule of everything that uses the target. This sets the target from the cached values
# every time, with such folders among its include folders.
function(ov_pkg_config_target prefix)
  set(includes $CACHE{${prefix}_INCLUDE_DIRS})
  set(options)
  set(next_is_folder FALSE)
  foreach(flag IN LISTS CACHE{${prefix}_CFLAGS_OTHER})
    if(next_is_folder)
      list(APPEND includes "${flag}")
      set(next_is_folder FALSE)
    elseif(flag STREQUAL "-isystem")
      set(next_is_folder TRUE)
    elseif(flag MATCHES "^-isystem(.+)$")
      list(APPEND includes "${CMAKE_MATCH_1}")
    else()
      list(APPEND options "${flag}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES includes)
  set_target_properties(PkgConfig::${prefix} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_COMPILE_OPTIONS "${options}")
endfunction()
