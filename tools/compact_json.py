"""JSON written the way the scene files are kept: short lists and objects on one line."""
import json
def dumps(o, ind=0):
    sp = "  " * ind
    if isinstance(o, dict):
        if not o: return "{}"
        flat = json.dumps(o)
        if len(flat) + len(sp) < 110 and not any(isinstance(v, (dict, list)) and v and isinstance(v, dict) for v in o.values()) and "children" not in o:
            return flat
        items = [f'{sp}  {json.dumps(k)}: {dumps(v, ind + 1)}' for k, v in o.items()]
        return "{\n" + ",\n".join(items) + "\n" + sp + "}"
    if isinstance(o, list):
        flat = json.dumps(o)
        if len(flat) + len(sp) < 110: return flat
        return "[\n" + ",\n".join(sp + "  " + dumps(v, ind + 1) for v in o) + "\n" + sp + "]"
    return json.dumps(o)
