"""Converts a voice model into ONNX Runtime's own format, the form the library builds in.

    python make_ort_model.py IN.onnx OUT.ort

The graph is saved after the optimisations that hold on every processor (up to "extended"); the
layout changes that depend on the processor are left to the session that loads it, as for a plain
.onnx file, so both give the same samples. The runtime then uses the saved weights in place.
"""

import os
import sys

import onnxruntime


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_ort_model.py IN.onnx OUT.ort")
    source, target = sys.argv[1], sys.argv[2]
    options = onnxruntime.SessionOptions()
    options.graph_optimization_level = onnxruntime.GraphOptimizationLevel.ORT_ENABLE_EXTENDED
    options.intra_op_num_threads = 1
    options.inter_op_num_threads = 1
    partial = f"{target}.partial"
    options.optimized_model_filepath = partial
    options.add_session_config_entry("session.save_model_format", "ORT")
    onnxruntime.InferenceSession(source, sess_options=options, providers=["CPUExecutionProvider"])
    # A build stopped half-way leaves no file that looks finished.
    os.replace(partial, target)


if __name__ == "__main__":
    main()
