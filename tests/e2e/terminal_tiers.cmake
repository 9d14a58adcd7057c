# End-to-end tests of the terminal tiers: CP437 bytes on a raw pseudo-terminal, the
# ANSI-BBS description, the Esc waits, monochrome, the size notice, rep off; one
# test a class, so that they run side by side.
if(Python3_FOUND AND TMUX_PROGRAM)
  foreach(class Cp437Test Cp437ScreenTest AnsiBbsTest EscDelayTest MonochromeTest PaletteTest
                SizeAndRepeatTest)
    add_test(NAME e2e_terminal_tiers_${class}
             COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_terminal_tiers.py
                     $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet> $<TARGET_FILE:term_probe>
                     ${class})
    set_tests_properties(e2e_terminal_tiers_${class} PROPERTIES LABELS e2e TIMEOUT 300)
  endforeach()
endif()
