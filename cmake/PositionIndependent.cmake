# Static libraries that a shared object links become part of it, so they are compiled as
# position-independent code (the programs are position-independent executables anyway). Their
# functions cannot be replaced from outside, which keeps the compiler inlining them.
function(zarel_make_position_independent target)
  get_target_property(imported ${target} IMPORTED)
  get_target_property(type ${target} TYPE)
  if(imported OR NOT type STREQUAL STATIC_LIBRARY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(TARGET ${link})
      zarel_make_position_independent(${link})
    endif()
  endforeach()
endfunction()
