# Where the notebook's controls stand in the 428 x 370 frame, in pixels from
# the frame's top-left corner, for clicks of the end-to-end tests.
back_button="360 330"
second_tab="400 100"
third_tab="400 130"
