# Tk's file dialog on the directory view benchmark's directory: the dialog
# opens on DIR and reads it whole before it answers again.  Prints the same
# lines as bench_dir_view: first rows and the whole listing arrive
# together, once the dialog is shown and its pending work is done; the one
# "tick" is that time.  Tk does not tell the rows it shows, so that column
# is "-".
#
#   wish bench/tk/dir_view.tcl DIR
set dir [lindex $argv 0]

proc peak {} {
    set f [open /proc/self/status]
    set s [read $f]
    close $f
    regexp {VmHWM:\s+(\d+)} $s -> kb
    return $kb
}

proc poll {} {
    set w .__tk_filedialog
    if {[winfo exists $w] && [winfo ismapped $w]} {
        update
        set ::listed [clock microseconds]
        set ::tk::Priv(selectFilePath) ""
        return
    }
    after 5 poll
}

wm withdraw .
set kb [peak]
set t [clock microseconds]
after 5 poll
tk_getOpenFile -initialdir $dir
set ms [expr {($::listed - $t) / 1000.0}]
puts [format "%-8s %10.1f ms" first $ms]
puts [format "%-8s %10.1f ms %10d kB %10s rows" listed $ms [expr {[peak] - $kb}] -]
puts [format "%-8s %10.1f ms %10d ticks" tick $ms 1]
flush stdout
# Tearing down a dialog of this many entries takes minutes; nothing is
# measured after this point.
exec kill -KILL [pid]
