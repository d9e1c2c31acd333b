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
    # GCC 12 at -O3 reports overlaps inside std::string's own copies that
    # cannot happen (GCC bug 105329): shown, but no reason to stop a build.
    target_compile_options(${target} PRIVATE -Werror -Wno-error=restrict)
  endif()
endfunction()
