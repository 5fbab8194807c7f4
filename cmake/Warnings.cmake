# tavrilon_set_warnings(TARGET): the warnings every target of the project is built with.
function(tavrilon_set_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive-)
    if(TAVRILON_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion
                                             -Wsign-conversion -Wshadow -Wold-style-cast
                                             -Wnon-virtual-dtor -Wcast-align -Wnull-dereference)
    if(TAVRILON_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
