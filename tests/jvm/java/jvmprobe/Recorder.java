package jvmprobe;

import java.util.ArrayList;
import java.util.List;

// Static methods called by the native test through the Java bridge; they record every call.
public final class Recorder {
    private static final List<String> calls = new ArrayList<>();
    private static String last = null;

    private Recorder() {}

    public static synchronized void ping() {
        calls.add("ping");
    }

    public static synchronized void take(String text) {
        last = text;
        calls.add("take:" + text);
    }

    public static synchronized String give() {
        calls.add("give");
        return last;
    }

    public static String giveNull() {
        return null;
    }

    // Non-ASCII and supplementary characters made on the Java side.
    public static String giveFixed() {
        return "caf\u00e9 \u65e5\u672c \ud83d\ude00\ud83c\udf89";
    }

    // How Java sees the last string: UTF-16 length, code points, and the code points in hex.
    public static synchronized String describeLast() {
        if (last == null) {
            return "null";
        }
        StringBuilder sb = new StringBuilder();
        sb.append(last.length()).append(' ').append(last.codePointCount(0, last.length()));
        last.codePoints().forEach(cp -> sb.append(' ').append(Integer.toHexString(cp)));
        return sb.toString();
    }

    public static void boom() {
        throw new IllegalStateException("boom");
    }

    public static String boomString() {
        throw new IllegalStateException("boom string");
    }

    public static int notAString() {
        return 7;
    }

    // All calls so far, joined by "|".
    public static synchronized String log() {
        return String.join("|", calls);
    }
}
