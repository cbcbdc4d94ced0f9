package isolation;

import java.io.File;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;

// The only class on the system class path of the isolated test: it loads the app's classes with
// a class loader of their own, as a phone loads an app's, so a thread that the native side
// attaches itself cannot find them by name. The test reaches them through here.
public final class Isolation {
    private static ClassLoader app;
    private static String result = "";

    private Isolation() {}

    // "jar|probe class|library": the app's classes from the jar, then the probe's load of the
    // native library from their loader.
    public static void load(String request) throws Exception {
        String[] parts = request.split("\\|", -1);
        app = new URLClassLoader(new URL[] {new File(parts[0]).toURI().toURL()},
                                 Isolation.class.getClassLoader());
        call(parts[1] + "|load|" + parts[2]);
    }

    // "class|method" or "class|method|argument" (a String); a String result is kept.
    public static void call(String request) throws Exception {
        String[] parts = request.split("\\|", 3);
        Class<?> cls = Class.forName(parts[0].replace('/', '.'), true, app);
        Object answer = parts.length == 2
                ? cls.getMethod(parts[1]).invoke(null)
                : cls.getMethod(parts[1], String.class).invoke(null, parts[2]);
        result = answer instanceof String ? (String) answer : "";
    }

    public static String result() {
        return result;
    }
}
