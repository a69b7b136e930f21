# Puts FROM at TO unless TO exists; an existing TO is only touched, so the
# build sees it as up to date and leaves the player's file as it is.
if(EXISTS "${TO}")
  file(TOUCH_NOCREATE "${TO}")
else()
  file(COPY_FILE "${FROM}" "${TO}")
endif()
