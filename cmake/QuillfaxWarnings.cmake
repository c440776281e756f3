# Warnings every Quillfax target is built with; CI turns them into errors.
function(quillfax_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
  if(QUILLFAX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
