# cmake -DFROM=text -DTO=copy -P crlf.cmake: copies a text file with each
# line ended in CR LF, as DOS editors and TYPE expect.
file(READ "${FROM}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TO}" "${text}")
