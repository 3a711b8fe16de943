# Where the notebook's controls stand in the frame's X window, in pixels from
# its top-left corner, for the clicks of the end-to-end tests: the major tabs
# stand on the right, 25 pixels apart, the page buttons at the bottom right.
back_button="252 323"
forward_button="274 323"
second_tab="360 48"
third_tab="360 73"
