# One warning policy for every target of ours: strict, and errors in CI.
function(tabulor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Wcast-align -Wnon-virtual-dtor -Wold-style-cast)
  if(TABULOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
