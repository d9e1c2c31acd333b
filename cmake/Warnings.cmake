# Warnings every target of ours is built with.
function(orva_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall           # the usual suspects
    -Wextra         # unused parameters, sign mix-ups and friends
    -Wpedantic      # stay within standard C++
    -Wshadow        # a local hiding a member is a bug waiting to happen
    -Wconversion    # silent narrowing of byte and index arithmetic
    -Wno-sign-conversion)
  if(ORVA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
