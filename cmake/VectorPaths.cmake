# ov_vector_sources(<target> <feature> <source>...)
#
# Vector code for one processor feature (ssse3, avx2): the sources are compiled with -m<feature>
# and OV_VECTOR_<FEATURE>=1 is defined on the target. The code that chooses a variant names the
# sources' functions only under that macro and only behind ov::vectorPathUsable() or
# ov::cpuHas() ("include/ov/cpu_features.h"), so a program built this way runs on processors
# without the feature. On other processor families the sources are left out and the macro is
# not defined.
function(ov_vector_sources target feature)
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    return()
  endif()
  string(TOUPPER "${feature}" upper)
  target_sources(${target} PRIVATE ${ARGN})
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -m${feature})
  target_compile_definitions(${target} PUBLIC OV_VECTOR_${upper}=1)
endfunction()
