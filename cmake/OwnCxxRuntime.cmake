# A program or module that carries its own copy of the C++ runtime: loading the shared one and
# binding its thousands of symbols costs a short run more than the copy does. The copy's symbols
# and the object's own are hidden (a module offers only what its source marks as its entry), so
# that no call binds to another object's copy, or to the shared runtime a library loaded later
# brings; between two such objects only plain data may pass, never an exception. Under the
# sanitizers the runtime stays shared, as their interceptors expect.
function(zarel_link_own_cxx_runtime target)
  if(ZAREL_SANITIZE)
    return()
  endif()
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
