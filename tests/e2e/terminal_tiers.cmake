# End-to-end tests of the terminal tiers: CP437 bytes on a raw pseudo-terminal, the
# ANSI-BBS description, the Esc waits, monochrome, the size notice, rep off; one
# test a class, so that they run side by side.
foreach(class Cp437Test Cp437ScreenTest AnsiBbsTest EscDelayTest MonochromeTest SizeAndRepeatTest)
  pelmorix_e2e_test(e2e_terminal_tiers_${class} test_terminal_tiers.py
                    ARGS $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet> $<TARGET_FILE:term_probe>
                         ${class})
endforeach()
