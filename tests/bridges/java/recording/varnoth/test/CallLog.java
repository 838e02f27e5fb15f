package varnoth.test;

import java.util.ArrayList;
import java.util.List;

/**
 * What the host classes of the bridge tests were called with, one line per call:
 * {@code method("text", ["a", "b"], 3)}. Characters outside printable ASCII are written
 * as \\uXXXX, so the native side compares plain ASCII and sees every UTF-16 unit.
 */
public final class CallLog {
    private static final List<String> calls = new ArrayList<>();
    private static boolean recording = true;

    private CallLog() {}

    public static synchronized void record(String method, Object... args) {
        if (!recording)
            return;
        StringBuilder line = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0)
                line.append(", ");
            line.append(show(args[i]));
        }
        calls.add(line.append(')').toString());
    }

    public static synchronized String[] take() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    /** Off for the long runs that only look at references. */
    public static synchronized void setRecording(boolean on) { recording = on; }

    private static String show(Object value) {
        if (value == null)
            return "null";
        if (value instanceof String[]) {
            String[] list = (String[]) value;
            StringBuilder out = new StringBuilder("[");
            for (int i = 0; i < list.length; ++i) {
                if (i > 0)
                    out.append(", ");
                out.append(show(list[i]));
            }
            return out.append(']').toString();
        }
        if (value instanceof String) {
            StringBuilder out = new StringBuilder("\"");
            for (char c : ((String) value).toCharArray()) {
                if (c == '"' || c == '\\') {
                    out.append('\\').append(c);
                } else if (c < 0x20 || c > 0x7e) {
                    out.append(String.format("\\u%04x", (int) c));
                } else {
                    out.append(c);
                }
            }
            return out.append('"').toString();
        }
        return String.valueOf(value);
    }
}
