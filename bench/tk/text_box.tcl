# Tk's text widget with the text box benchmark's workload: a 10 MB text of
# 200,000 lines loaded and shown, a character typed at the start 1000
# times (each shown before the next), paging down to the end, everything
# marked (the widget offers its mark as PRIMARY), the text replaced.
# Prints the same lines as bench_text_box: phase, time, peak memory; Tk
# does not tell the X requests it sends, so that column is "-".
#
#   wish bench/tk/text_box.tcl
set lines 200000

proc peak {} {
    set f [open /proc/self/status]
    set s [read $f]
    close $f
    regexp {VmHWM:\s+(\d+)} $s -> kb
    return $kb
}
proc phase {name steps body} {
    set t [clock microseconds]
    for {set i 0} {$i < $steps} {incr i} {
        uplevel 1 $body
        update idletasks
    }
    update
    set ms [expr {([clock microseconds] - $t) / 1000.0}]
    puts [format "%-8s %10.1f ms %10d KB peak %10s requests" $name $ms [peak] -]
}

wm withdraw .
# The same 49 bytes and line feed a line as the other two programs.
set text ""
for {set i 0} {$i < $lines} {incr i} {
    append text [string range [format "%08d the quick brown fox jumps over the lazy dog." $i] 0 48] \n
}
puts [format "text: %d bytes in %d lines; %d KB peak before the widget" [string length $text] $lines [peak]]
text .t -width 80 -height 38 -font {Courier 10} -wrap none -undo 0 -exportselection 1
phase load 1 {
    .t insert end $text
    pack .t
    wm deiconify .
}
unset text
focus -force .t
.t mark set insert 1.0
update
phase type 1000 {
    .t insert insert x
    .t see insert
}
.t mark set insert 1.0
.t yview moveto 0
update
set pages 0
set t [clock microseconds]
while {[lindex [.t yview] 1] < 1.0 && $pages < $lines} {
    .t yview scroll 1 pages
    .t mark set insert @0,0
    update idletasks
    incr pages
}
update
puts [format "%-8s %10.1f ms %10d KB peak %10s requests" pages [expr {([clock microseconds] - $t) / 1000.0}] [peak] -]
puts "after paging: $pages pages"
phase mark 1 {
    .t tag add sel 1.0 end
}
phase replace 1 {
    .t delete 1.0 end
    .t insert end "a short text\n"
}
exit
